// What the registers already know about a position for a short probe.
#pragma once
#include "core/Chessboard.h"

// White to move: 1 a mate within `depth` + 1 plies is known, 0 a no-mate is known, 254 nothing known.
u8 ProbeKnownMateResult(TChessboard& board, u16 depth);
