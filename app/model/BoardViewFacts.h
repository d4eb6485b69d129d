// Small facts of the board view that need no window: the index of each figure's picture and the number of
// positions the displayed game holds.
#pragma once
#include <cstddef>
#include <cstdint>

struct TChessboard;

// Figure code to the index of its picture: the white pawn, knight, bishop, rook, queen and king 0 to 5, the black
// ones 6 to 11 in the same order, code 160 as the black pawn (6), every other code 0. The table has 161 entries.
constexpr size_t kFigureBitmapIndexSize = 161;
void FillFigureBitmapIndex(uint8_t (&table)[kFigureBitmapIndexSize]);

// The boards from `board` back along its parents, the first one included; 0 without a board.
unsigned CountBoardsToRoot(const TChessboard* board);
