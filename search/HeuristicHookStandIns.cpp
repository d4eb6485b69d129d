// Neutral stand-ins for services of the special heuristics and the endgame predicates that the
// chess core calls. Each one never prunes: it answers "no pattern", "no draw", "no change".
#include "search/HeuristicHookStandIns.h"

#include "core/Chessboard.h"
#include "core/PlyStack.h"

// Does not pack any parameters yet; with no heuristics (Heur 0) the packed value is 0 anyway.
u32 ComputeHeurParams(const TChessboard&) { return 0; }

// Does not recognise the single-queen-mate pattern yet.
bool TChessboard::DetectSingleQueenMate() { return false; }

// Does not collect the blocking units yet: both lists are left empty.
void TChessboard::CollectBlockingUnitSquares()
{
    if (!PlyStack) return;
    PlyStack->SearchState.Data.BlockingUnitFields.Count = 0;
    PlyStack->SearchState.Data.UndefendedBlockingPawnFields.Count = 0;
}

// Does not test the key white figure by play yet: the heuristic is dropped (nothing pruned by it).
bool TChessboard::CheckKeyWhiteFigureAfterBlackMove(TMove*) { return false; }

// Does not trace figures back to black pawns yet.
bool TChessboard::IsFigureFromBlackPawn(int) const { return false; }

// Does not test blockades yet (big material is then never marked as covered).
bool TChessboard::IsBlockadeWithoutWhiteQueen(int) const { return false; }
