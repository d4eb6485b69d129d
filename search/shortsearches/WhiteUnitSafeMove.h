// Has the white pawn, bishop, rook, queen or knight on a field a move that respects its pin and does not
// simply lose it? The domination tests of White's figures and the FindForcedMate pre-analysis ask it.
#pragma once
#include "core/Chessboard.h"

// False for a white king, a black figure or an empty field, and when no move qualifies. Either side may
// be to move. The board is changed for the test and restored before the answer.
bool HasWhiteUnitSafeMove(TChessboard& board, int field);
