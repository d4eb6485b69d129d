// Black pawns that let a position be reduced to one the global register knows.
#pragma once
#include "core/Chessboard.h"

// The black pawns stand so that the position, with them taken into account, cannot reach a position of
// the global register's tables in time (the reduction heuristics then give the line up). The board may be
// changed by the test; the caller saves and restores it.
bool TestBlackPawnsForRegisterReduction(TChessboard& board);
