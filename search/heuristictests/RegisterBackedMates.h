// Short mate searches of the special-heuristics tests that keep their results in the temporary register.
#pragma once
#include "core/Chessboard.h"

// White (to move) mates within two moves, castling checks included.
bool HasWhiteMateInTwoExtended(TChessboard& board);
