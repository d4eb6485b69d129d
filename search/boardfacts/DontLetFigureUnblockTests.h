// The tests of SH_DONTLETFIGUREUNBLOCK that the reply filters ask about a black reply: is a square
// watched, where does it stand in the list, how far does a reply free a blocked figure not yet
// watched, and does a reply block a watched figure further.
#pragma once
#include "core/Chessboard.h"

// The heuristic is set and the square is one of the board's watched squares.
bool IsDontLetFigureUnblockField(const TChessboard& board, int square);
// (board after the reply) Index of the first used watched entry (below the ply stack's watched count) on the
// square; 255 none or heuristic off.
u8 FindDontLetFigureUnblockIndex(const TChessboard& board, int square);
// (board before the reply from -> to) How much vacating `from` frees one of the blocked black figures
// of `blocked` that is not watched yet: 0, 1 or 2. Nothing while no more figures are blocked than
// watched.
u8 TestDontLetFigureUnblockCandidate(const TChessboard& board, int from, int to, const u8* blocked, int blockedCount);
// The same with the blocked figures that the blocked-figure analysis found at the search root (the
// ply stack's fixed black figures).
u8 TestDontLetFigureUnblockCandidate(const TChessboard& board, int from, int to);
// (board after the reply) The reply put a black figure in the way of a nearly immobile watched
// figure: 1, else 0.
u8 TestDontLetFigureUnblockObstruction(const TChessboard& board, int from, int to);
