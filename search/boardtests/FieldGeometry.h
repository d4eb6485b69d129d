// Field geometry of the move preparation: the fields next to two fields two king steps apart, king
// routes over them, packed distances to field lists, free room on a line toward the black king,
// neighbourhood counts, lines held by rooks, and whether a white rook or bishop reaches a field in one
// or two moves.
//
// Packed distance of two fields: 16 * king distance + file distance + rank distance (at most 126); the
// high nibble orders by king distance, the low one by the walk length.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The fields next to both A and B, two king steps apart, in a fixed order (list refilled). Fields
// at another king distance give an empty list.
void CollectCommonNeighbourFields(i8 a, i8 b, TFieldList<23>& list);
// One of the first count - 1 fields of the path is two king steps from T with a common neighbour that
// holds no white figure and that Black does not attack, or any field of the path is next to T (or on it).
bool DoesFieldPathApproachField(const TChessboard& board, const u8* fields, i8 count, i8 target);
// Adds 1 to the counter unless a common neighbour of the two fields holds no white figure and is not
// attacked by Black (no common neighbour at all counts too).
void CountIfNoSafeCommonNeighbour(const TChessboard& board, u8* counter, i8 file1, i8 rank1, i8 file2, i8 rank2);
// The smallest / largest packed distance from (file, rank) to a field of the list; 127 / 255 for an empty list.
u8 GetMinPackedDistance(i8 file, i8 rank, const TFieldList<64>& list);
u8 GetMaxPackedDistance(i8 file, i8 rank, const TFieldList<64>& list);
u8 PackedDistance(int a, int b);
// Empty fields on the line through the field toward the black king, both ways, up to the first
// figure or the edge; 0 for the black king's own field.
u8 CountFreeFieldsOnBlackKingLine(const TChessboard& board, i8 field);
// 1 when a field next to (file, rank) holds a black bishop, rook, queen or knight, else -1.
i8 HasBlackOfficerNextToField(const TChessboard& board, u8 file, u8 rank);
// Black figures (the king included) on the fields next to (file, rank).
u8 CountBlackFiguresAroundField(const TChessboard& board, u8 file, u8 rank);
// The two fields share a file or a rank, and every figure strictly between them is a rook or a queen,
// at most one of them of another colour than the figure on the first field.
bool IsLineHeldByRooksOnly(const TChessboard& board, i8 file1, i8 rank1, i8 file2, i8 rank2);
// The white rook (bishop) on the field reaches (file, rank): it stands there, holds the line to it with
// the figures between unable to move (AreWhiteFiguresOnLineImmobile), or, with moves above 1, gets there
// over a corner field that Black does not attack.
bool CanWhiteRookReachField(const TChessboard& board, i8 rookField, u8 file, i8 rank, i8 moves);
bool CanWhiteBishopReachField(const TChessboard& board, i8 bishopField, i8 file, i8 rank, i8 moves);
