// How far a problem's position is from a FEN placement typed in the find dialog: the number of
// single-square edits, where a figure that merely stands on another square counts once; the
// placement may also be mirrored or shifted by a file or rank, each at a cost.
#pragma once
#include <string>

#include "core/Chessboard.h"

// The measure; with withTransforms the mirrored and shifted placements are tried as well.
u8 CountPositionDifferences(const TChessboard& board, const char* placement, bool withTransforms);

// Decodes the rank that begins at `start` into 8 figure codes (file a first) and returns the index at
// which the next rank begins. It never fills more than 8 squares; a letter that is no figure gives a
// code that matches nothing.
u8 DecodeFENRank(const char* placement, u8 start, u8 fields[8]);

// Every figure one rank up, one rank down, one file right, one file left; `lost` counts the figures
// pushed off the board.
std::string ShiftFENUp(const char* placement, u8& lost);
std::string ShiftFENDown(const char* placement, u8& lost);
std::string ShiftFENRight(const char* placement, u8& lost);
std::string ShiftFENLeft(const char* placement, u8& lost);
