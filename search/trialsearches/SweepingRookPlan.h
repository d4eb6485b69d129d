// The plan of a single white rook that sweeps the black pawns away one by one: which black pawn the
// rook should take next, and short look-aheads of what the capture leads to.
#pragma once
#include "core/Chessboard.h"

// The pawn for the rook of the board's first tracked rook field (refreshed from the squares when the
// tracked fields are not valid or name no white rook): -P to take the pawn on P at once, +P to go
// first to the corner square on P's file and the rook's rank and attack the pawn from there (the pawn
// then is the one above the corner square), 0 no plan (also with fewer than 4 plies left, where the
// look-aheads have no room in the ply stack).
i8 FindSweepingRookPawnTarget(TChessboard& board);
// The first figure above `field` on its file, when it is a black pawn (up to rank index 6) that Black
// does not defend and that the rook may go for (its capture leads to no failed mating plan); its
// square, else 0. The board is changed only for the time of the capture analysis.
u8 GetSweepingRookPawnAboveField(TChessboard& board, u8 field);
