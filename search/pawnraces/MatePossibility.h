// Black's replies: can any of them leave a position in which White can no longer mate?
#pragma once
#include "core/Chessboard.h"

// Black to move: no legal reply leaves a position in which White can no longer mate (true also when
// Black has no reply and is in check).
bool HasBlackReplyKeepingMatePossible(TChessboard& board);
