// Whether White wins at once by taking the figure Black has just moved: a position test of the special
// heuristics, answered from the registers alone (the problem's temporary register, then the precalculated
// data), for positions of few men.
#pragma once
#include "core/Chessboard.h"

// Board with White to move: some capture of the last moved figure on its square leads to a position in which
// Black is mated or every reply is known to be mated within the plies left. False with one ply left or more
// than `maxMen` men (the position tests ask with 7). Writes only the board's child slot.
bool HasGlobalRegisterMateByLastMovedPiece(TChessboard& board, int maxMen);
