// The squares the white king must not use on its walk when White keeps its queen's arrangement: after a
// white pass and Black's only king move, White's queen alone forces the board back against every reply;
// the squares Black controls or reaches along that line are barred for the king walk.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "search/kingwalks/QueenManoeuvreSearch.h"

// Rewrites the ply stack's barred king-walk squares (emptied first, also when nothing is found).
void CollectQueenReturnSquares(TChessboard& board);
// The squares Black's figures other than the king attack (or reach from near the black king) after each
// White move of the tree, added to `squares`.
void CollectBlackControlledSquaresOnTree(TChessboard& board, const TMoveTreeList& tree, TFieldList<64>& squares);
