// Temporary: the best-defence searches answer nothing (undetermined, no threat, no candidates); the fallback
// removes Black's moves mated within 1, 3, 5 ... plies by the exact search. Replaced by the real searches.
#include "core/PlyStack.h"
#include "search/nodes/FindMate.h"
#include "search/probes/ProbeCopies.h"
#include "solving/analysis/BestDefenceSearches.h"
#include "solving/analysis/ThreatSearch.h"

u16 FindBestDefenceInGlobalRegister(TChessboard&, std::vector<TMoveText>& moves, bool)
{
    moves.clear();
    return GlobalRegisterUndetermined;
}
u8 QuickBestDefenceFromRegister(TChessboard&, std::vector<TMoveText>& moves, bool, bool)
{
    moves.clear();
    return QBD_NO_ANSWER;
}
TMove SelectBestLookingDefence(TChessboard&, u16, const TMove*, std::vector<TDefenceCandidate>* candidates)
{
    if (candidates) candidates->clear();
    return TMove{};
}
// The map stays as the caller passed it; unlike the lists above, it is not emptied.
u16 FindThreatAfterBlackPass(TChessboard&, u16, TShortestMateMap&) { return 0; }
TMove ChooseDefenceByElimination(TChessboard& board, const TDefenceWarning&)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    std::vector<TMove> left;
    for (u8 i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        // A negative result ends the choice at once, before any search; zero drops the move from
        // the list.
        if (made < 0) return moves[i];
        if (made > 0) left.push_back(moves[i]);
    }
    if (left.empty()) return TMove{};
    // Depths are odd because White moves first in the child and also gives the mate: with 6 plies
    // left, k runs 1, 3, 5.
    for (u16 k = 1; left.size() > 1 && k < board.PliesLeft; k += 2) {
        std::vector<TMove> survivors;
        for (const TMove& move : left) {
            TChessboard& child = CopyIntoChildSlot(board);
            TMove m = move;
            child.MakeBlackMove(&m, false);
            child.PliesLeft = k;
            // Any result other than a proven mate keeps the move, an undecided search included.
            if (FindMate<SM_SOLVE, false>(child, true) != SR_MATE) survivors.push_back(move);
        }
        // All remaining moves are mated at this same depth, so the previous list stands. It
        // therefore never becomes empty, and among equals the first generated move wins.
        if (survivors.empty()) break;
        left = survivors;
    }
    TMove result = left[0];
    result.SortKey = 0;
    return result;
}
