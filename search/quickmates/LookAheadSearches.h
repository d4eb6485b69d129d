// Incomplete forcing searches of the White candidate evaluators: they try attacking White moves
// only, so true means a forcing mate was found and false proves nothing.
#pragma once
#include "core/Chessboard.h"

// White (to move) forces mate within min(plies left, 2n - 1) plies with attacking moves only.
// Candidates of the checks level (the higher levels when the line repeats); Black's replies as the full
// reply filter keeps them.
bool LookAheadAttackerSearch(TChessboard& board, u16 moves);
// The same one level higher: candidates that threaten mate in one.
bool LookAheadThreatSearch(TChessboard& board, u16 moves);
// (The look-ahead of the special-heuristics test, with the threat candidates of the group that does not
// verify heuristics, is the FindForcedMate step FindForcedMateThreadLevel<3, 0, false, true, true, 0>.)
// Keeps a position that a look-ahead found mated within `plies` among the problem's remembered positions,
// under the board's heuristics, so that later passes under them find it in their sub-register; nothing
// without heuristics or once the thread is being called back or stopped.
void RememberLookAheadMate(const TChessboard& board, u16 plies);
// (FindBlockedBlackFiguresAfterBlackMove: search/figuretraps/BlockedBlackFigures.h)
