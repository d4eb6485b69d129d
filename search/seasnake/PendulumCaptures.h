// The sea snake's pendulum figure as White's move generator sees it: which White captures of it are worth
// making, whether it can reach the white king, and whether PendulumField1 is free of Black once it is gone.
// All read the ply stack's sea-snake record; the board is changed only inside one test and put back.
#pragma once
#include "core/Chessboard.h"

// The white figure on `attacker` may take the pendulum figure on `pendulum`.
bool CanWhiteFigureTakePendulum(const TChessboard& board, int pendulum, int attacker);

// White's worthwhile captures of the pendulum figure (found on its fields, beside them, or where Black's
// last move took it from there), written to `out`; their count.
u8 ListPendulumCaptures(const TChessboard& board, TMove* out);

// The pendulum figure on `pendulum` (negative: none) can reach a square from which it checks the white king,
// or checks it through one white figure.
bool CanPendulumFigureThreatenWhiteKing(const TChessboard& board, int pendulum);

// Black does not attack PendulumField1 once the pendulum figure is off its square.
bool IsPendulumField1Unguarded(TChessboard& board);
