// Short mate questions of White's move preparation, with Black's replies thinned out by the reply filter
// that tests the special heuristics, and the depth probes of the target-line searches.
#pragma once
#include "core/Chessboard.h"

// White to move mates within three moves (four moves; below 7 plies the three-move question).
bool HasWhiteMateInThreeWithHeuristics(TChessboard& board);
bool HasWhiteMateInFourWithHeuristics(TChessboard& board);
// Black to move: every legal Black move leaves White a mate within three moves (true when Black has no
// move at all).
bool DoAllBlackRepliesAllowMateInThree(TChessboard& board);

// The smallest number of White moves (1 to 7) within which the target-line search reaches the ply
// stack's target field, 0 when none does or no target is set; the line's first move goes to `move`
// (untouched on 0).
u16 FindWhiteTargetLineDepth(TChessboard& board, TMove* move);
// The same with the search that also watches the ply stack's black pawn field.
u16 FindWhiteTargetLineDepthWatchingBlackPawn(TChessboard& board, TMove* move);
// Depths 1 to 3 with the plain search, then 4 with the queen-against-rook search.
u16 FindWhiteTargetLineDepthQueenAgainstRook(TChessboard& board, TMove* move);
