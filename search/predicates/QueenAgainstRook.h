// The white node of the short queen-against-rook look-ahead: White's queen wins Black's lone rook (or
// mates) within a number of White moves, every black reply answered.
#pragma once
#include "core/Chessboard.h"

// Depth 1: with one black rook and no black queen, White moves safely onto the rook's square or mates
// in one (true without a black rook). Deeper: a white move takes a rook and keeps a safe queen, or
// every black reply to it loses within depth - 1 (a quiet move must threaten mate after a pass).
// False without a white queen or a ply stack, or when a stop addresses the thread. The winning move
// (depth 2 on) is written to `winningMove` when given; at depth 1 it is cleared.
bool CanWhiteQueenBeatBlackRookWithin(TChessboard& board, u16 depth, TMove* winningMove);
// The same question without recording the move.
bool CanWhiteQueenWinAgainstBlackRook(TChessboard& board, u16 depth);
