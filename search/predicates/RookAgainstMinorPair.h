// A black rook that holds out against White's two minor figures.
#pragma once
#include "core/Chessboard.h"

// White has two minor figures and no pawn, Black a rook: the black rook stands where the minor figures
// cannot win it or drive the black king into a mate in time.
bool TestBlackRookAgainstMinorPair(const TChessboard& board);
