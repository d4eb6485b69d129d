// A test that White's move preparation asks about a capture near the black king.
#pragma once
#include "core/Chessboard.h"

// The capture, made on a copy, keeps `field` attacked by White, leaves the capturer where Black cannot take
// it back (nor the black king take it undefended), and leaves Black no accepted check evasion.
bool DoesWhiteCaptureKeepFieldAttacked(TChessboard& board, i8 field, const TMove& capture);
