// The fields next to the black king that it could step to: the most asked king-safety measure of
// the heuristics, the reply filters and the search.
#pragma once
#include "core/Chessboard.h"

// Neighbours of the black king on the board that hold no black figure and that White does not
// attack; the king stays on its square, so the square behind it on a checking line counts as free.
int CountBlackKingFreeFields(const TChessboard& board);
// The same count with the black king lifted off its square, so that fields behind it on a White line count
// as attacked; 0 without a black king. The board is not changed.
int FreeFieldsOfLiftedBlackKing(const TChessboard& board);
// The same count; the fields go to the ply stack's BlackKingFreeFields in visiting order
// (file offset outer, rank offset inner). Without a ply stack only the count is given.
int CollectBlackKingFreeFields(const TChessboard& board);
