// The re-search of long mates with Black's pawn moves blocked (queen triangulation pattern).
#pragma once
#include "core/Chessboard.h"

// (board with White to move, optional key-move output): true when the special search proves a mate.
bool TrySearchWithBlockBlackPawnsLevel(TChessboard& board, TMove* keyMove);
