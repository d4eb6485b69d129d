// The fields next to the black king that it could step to: the most asked king-safety measure of
// the heuristics, the reply filters and the search.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Neighbours of the black king on the board that hold no black figure and that White does not
// attack; the king stays on its square, so the square behind it on a checking line counts as free.
int CountBlackKingFreeFields(const TChessboard& board);
// The same count with the black king lifted off its square, so that fields behind it on a White line count
// as attacked; 0 without a black king. The board is not changed.
int FreeFieldsOfLiftedBlackKing(const TChessboard& board);
// The black king, its square emptied for the test, has more than n neighbours that hold no black figure
// and that White does not attack. The board is written during the test and restored.
bool HasBlackKingMoreFlightSquaresThan(TChessboard& board, u8 n);
// The same count; the fields go to the ply stack's BlackKingFreeFields in visiting order
// (file offset outer, rank offset inner). Without a ply stack only the count is given.
int CollectBlackKingFreeFields(const TChessboard& board);
// The black king's region into `list`: the squares it walks to over squares White does not attack
// (the king lifted; a white figure White does not protect counts), its own square only when it is not
// in check; returns its square. The board is not changed.
u8 CollectBlackKingReachableFields(const TChessboard& board, TFieldList<64>& list);
