// Look-aheads of the White candidate evaluators: forcing lines of checks, small mate searches over
// safe checks, one check that must cover a square, and safe moves of one black figure. Moves are made
// on copies in the thread's ply stack; the given board is never changed.
#pragma once
#include "core/Chessboard.h"

// White (to move) can go on with safe checks each leaving Black one defence (replies to `excluded`,
// 255 none, are left out of the count) until Black is mated; a line that repeats a position is not
// followed. False with one ply left.
bool HasForcingWhiteContinuation(TChessboard& board, u8 excluded);
// White mates within `depth` moves trying only safe checks; at depth 1 a mate in one or any safe check counts.
bool CanWhiteMateWithSafeChecksWithinDepth(TChessboard& board, u16 depth);
// The White move (a check or a capture of the move preparation) attacks `field` afterwards, cannot be
// taken on its square (by the king only when unguarded next to it) and leaves Black no accepted check
// evasion (without a check: no accepted step of the black king).
bool TestSafeCheckCoveringField(TChessboard& board, i8 field, const TMove& move);
// 1 when the black figure on the square has a safe move (Black to move), keeps one against each of
// White's evasions (White in check), or after a White pass (White to move, not in check).
i8 CanBlackFigureOnFieldMoveSafely(TChessboard& board, u8 square);
