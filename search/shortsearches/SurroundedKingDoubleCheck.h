// Whether White can give a double check after which the black king stays hemmed in wherever it steps.
#pragma once
#include "core/Chessboard.h"

// White to move: some front unit of a battery aimed at the black king moves away with a check of its own
// (a double check), after which the black king, lifted, has fewer than 3 free fields, and no king step to a
// field that was free and unattacked before the move gives it more than 2. 1 or 0. The board is read only;
// the moves are made on the ply stack's snapshots. The argument is not used (callers pass 0).
u8 HasDoubleCheckKeepingKingSurrounded(TChessboard& board, u8 unused);
