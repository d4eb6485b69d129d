// Whether the choice of special heuristics keeps SH_DONTLETBLACKQUEENCHECKTWICE for a root position where
// Black has a queen, and the short mate search that decides the unclear cases with repeated queen checks
// cut short.
#pragma once
#include "core/Chessboard.h"

// 0: the heuristic is not needed (Black has no queen, White's material is not overwhelming, or White
// mates within the trial depth even with the queen's repeated checks cut short); 1: it is kept. The trial
// search runs on a copy in the thread's ply stack with a register of its own: the problem's register is
// neither read nor written meanwhile, so other threads that search with it see no change. A stop, skip
// or stop level of the thread ends the trial without an answer, which keeps the heuristic (1). The board
// is left as it was.
u8 IsQueenCheckHeuristicNeeded(TChessboard& board);

// True when White mates within the board's PliesLeft (odd: White to move) while a black queen that has
// just checked may not check again, unless the check is cheap to meet or needs to be searched (a step
// along the edge, the queen-and-pawn corner, a queen White wins). Looks up and stores in the thread's
// temporary register (TemporaryRegisterOf): mates as proved facts, a failed search only as "no mate
// under the board's heuristics". A stopped or skipped thread answers false and stores nothing.
bool SearchMateWithQueenRechecksPruned(TChessboard& board);
