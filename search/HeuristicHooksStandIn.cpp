// Neutral stand-ins for services of the special heuristics that the chess core calls. Each one
// never prunes: it answers "no pattern", "no change".
#include "search/HeuristicHooks.h"

#include "core/Chessboard.h"
#include "core/PlyStack.h"

// Does not pack any parameters yet; with no heuristics (Heur 0) the packed value is 0 anyway.
u32 ComputeHeurParams(const TChessboard&) { return 0; }

// Does not recognise the single-queen-mate pattern yet.
bool DetectSingleQueenMate(TChessboard&) { return false; }

// Does not collect the blocking units yet: both lists are left empty.
void CollectBlockingUnitSquares(TChessboard& board)
{
    if (!board.PlyStack) return;
    board.PlyStack->SearchState.Data.BlockingUnitFields.Count = 0;
    board.PlyStack->SearchState.Data.UndefendedBlockingPawnFields.Count = 0;
}

// Does not test the key white figure by play yet: the heuristic is dropped (nothing pruned by it).
bool CheckKeyWhiteFigureAfterBlackMove(TChessboard&, TMove*) { return false; }

// Does not trace figures back to black pawns yet.
bool IsFigureFromBlackPawn(const TChessboard&, int) { return false; }

// Does not test blockades yet (big material is then never marked as covered).
bool IsBlockadeWithoutWhiteQueen(const TChessboard&, int) { return false; }

