// The per-node step of the White move preparation that the core search calls before its move loop.
#pragma once
#include "core/Chessboard.h"

// Rewrites the sort keys of White's moves, sorts them and may drop some; returns the number of moves
// to search. provedCount: not 0 when the look-ups proved the node mated (the number of proven mating
// moves at the front). schedulerHint above 1 allows a custom-scheduler level. retryRequest asks for
// one re-run without SH_DONTLETFIGUREUNBLOCK. Callers needing neither of the last two pass null.
u8 PrepareWhiteMoveList(TChessboard& board, u8 count, TMove* moves, i32* provedCount, u8* schedulerHint, bool checksFirst,
                        u8* retryRequest);
