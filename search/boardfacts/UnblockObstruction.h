// Obstruction tests of the figures that SH_DONTLETFIGUREUNBLOCK watches, after a black reply.
#pragma once
#include "core/Chessboard.h"
#include "search/boardfacts/DontLetFigureUnblockTests.h"

// The same test for the filters without the heuristics test, whose watched list follows the figures:
// a watched entry on the square the child's last move left is moved to that move's target first (and
// so passed over by the test, as that square is the reply's own target).
bool TrackAndTestDontLetFigureUnblockObstruction(TChessboard& child, u8 from, u8 to);
