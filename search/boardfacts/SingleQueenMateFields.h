// The geometry of SH_SINGLEQUEENMATE: the fields on which the black king can be mated by the white queen
// alone (a pocket closed by the edge, Black's own men and White's other units, with one or two queen
// fields), up to four of them packed into a u32, and a distance test on that packed value.
//
// Packed fields: from the lowest byte upward the chosen fields in reverse order of preference, then a
// 255 byte, then zero bytes; four fields fill all four bytes. 255 alone means no field.
#pragma once
#include "core/Chessboard.h"

constexpr u32 NoPackedFields = 255;

// The black king on (file, rank) can be mated there by the white queen alone.
bool IsSingleQueenMateField(const TChessboard& board, int file, int rank);
// Comparator of the platform's quick sort on field bytes: fields farther from the edge first, corners last.
int CompareFieldsByEdgeDistance(const void* a, const void* b);
// Up to four single-queen mate fields, packed; NoPackedFields when there is none.
u32 GetPackedCandidateFields(const TChessboard& board);
// One of the packed fields lies more than two king steps from the white king.
bool IsAnyPackedFieldFarFromWhiteKing(const TChessboard& board, u32 packed);
