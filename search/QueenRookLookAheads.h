// The short look-aheads of the queen-against-rook searches that belong to the board predicates:
// the reply node of the rook-win search, the move keying of White's candidates, and the test of
// all replies to a move onto the target square.
#pragma once
#include "core/Chessboard.h"

// Black (to move) loses the rook, or is mated, within `depth` White moves against every reply.
bool DoAllBlackRepliesLoseWithinDepth(TChessboard& board, u16 depth);
// Keys White's moves (mate, rook capture with the queen safe, double or safe queen check) and
// sorts them; returns the number of legal moves, which stand first.
u8 KeyWhiteMovesByMateCheckAndRookCapture(TChessboard& board, TMove* moves, u8 count);
// After a White move onto the ply stack's TargetField: every legal reply leaves White a mate in one or two.
bool DoAllRepliesToTargetMoveAllowShortMate(TChessboard& board);
