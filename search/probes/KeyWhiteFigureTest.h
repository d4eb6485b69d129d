// The play test of SH_KEYWHITEFIGURE after a Black move: the heuristic stays in force while White has a
// checking move after which Black can only take its move back (without repeating the line) or fill the
// square it has just left without escaping the mate.
#pragma once
#include "core/Chessboard.h"

// Board just after Black's move (White to move, LastMove = that move). 1 when a White checking move
// passes, written to out[0]; 0 when none does (out untouched). The ply stack's two child slots used by
// the test are as the caller left them on return.
bool CheckKeyWhiteFigureAfterBlackMove(TChessboard& board, TMove* out);
// The same answer without the move.
bool RunKeyWhiteFigureCheck(TChessboard& board);
