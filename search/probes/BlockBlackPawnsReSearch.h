// The re-search of long mates with Black's pawn moves blocked (queen triangulation pattern).
#pragma once
#include "core/Chessboard.h"

// (board with White to move, optional key-move output): true when the triangulation search proves a mate
// of the position; its first move goes to keyMove (when not null) and stays in the ply stack's
// LastMatingMove, and the triangle record stays active. False changes nothing the caller relies on: it
// searches as usual. The ply stack's BlockBlackPawnsPly is as on entry after every exit.
bool TrySearchWithBlockBlackPawnsLevel(TChessboard& board, TMove* keyMove);
