// The level search of the single-queen mate (SH_SINGLEQUEENMATE): White's queen drives the black king
// towards the target square of a level and mates it there; the board side (orderings, the Black node)
// is in search/quickermate/LevelSearchHelpers.h.
//
// Results: 1 mate proved, 0 no mate found, -1 doubtful, as i8. Only 1 is a verdict: the search tries the
// queen's moves alone and only king replies, so anything else says nothing about the position and is
// kept only in the register's sub-register of (Heur, HeurParams), never as a plain "no mate".
#pragma once
#include "core/Chessboard.h"

// The node at the root: searches its share of the moves (ThreadCap and ContextNumber of the ply stack)
// and appends each move it proves to the search state's List (4-byte moves). The level tried is the ply
// stack's LevelTargetIndex.
// `levelNumber` serves only as the node's flag (LevelSearchFlag): 0 lets the node decide it from the level's
// target square, any other value sets it; the node hands its flag to the ordering of its moves and to the
// searches below it.
i8 LevelSearch(TChessboard& board, u8 levelNumber);
// The White node below the root: searches every move and records what it proved. `flag` as `levelNumber` above.
i8 LevelSearchWithAggregatedRegister(TChessboard& board, u8 flag);
