// A board predicate that the first edge stage of the choice of special heuristics asks before it calls the
// black king's surroundings open.
#pragma once
#include "core/Chessboard.h"

// White has a move after which Black has a legal reply and every legal reply checks the white king: the
// king's surroundings are not open while White can drive Black into such forced checks. The board needs a
// ply stack and at least two plies left (else false); it is not changed (the moves go into the ply stack's
// slots below it).
bool TestWhiteMoveWithForcedBlackCheck(TChessboard& board);
