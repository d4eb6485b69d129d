/*
 * Answers a mate question with one core search on the caller's own board, its ply count cut to the
 * limit, after an optional try with Black's pawns blocked. The depth gap and move allowance live
 * in the ply stack's search state, shared with enclosing searches, so they are adjusted before the
 * search and reset or restored after it.
 */
#include "search/probes/SingleDepthSearch.h"

#include <algorithm>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/BlockBlackPawnsReSearch.h"
#include "search/searchstate/ThreadNodeTally.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

constexpr u16 NodeFlagPrepared = 0x2;

} // namespace

template <int MaxPlies>
bool SingleDepthSearch(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    TProblemContext& problem = *board.Problem;
    const u64 tally = ThreadNodeTally;
    const int p = board.PliesLeft;
    const int d = std::min(MaxPlies, p);
    ++s.DeepeningNesting;
    const i16 savedGap = s.DepthReduction, savedAllowance = s.AdditionalMovesAllowance;
    const bool outermost = s.DeepeningNesting == 1;
    // Needs at least 12 plies left, or 14 with the prepared flag.
    const bool tryBlockedPawns = board.Pass <= 1 && board.WhiteKingChecker < 0 && s.ZugzwangTriangles.bTriangleSearchRunning == 0 &&
                                 p > ((board.NodeFlags & NodeFlagPrepared) ? 13 : 11) && !(board.Heur & SH_SWEEPINGWHITEROOK);
    if (outermost) {
        s.DepthReduction = 0;
        s.AdditionalMovesAllowance = 0;
        s.OutermostDeepeningPlies = (u16)p;
        s.OutermostDeepeningBoard = &board;
    }
    bool mated = false;
    // A nested position test of the heuristics runs on this thread: no block-black-pawns try from inside it.
    if (tryBlockedPawns && board.FigureFieldsValid && s.SpecialHeuristicsTestDepth == 0) {
        // The try runs at the caller's nesting level, so this search does not count as an
        // enclosing one.
        --s.DeepeningNesting;
        mated = TrySearchWithBlockBlackPawnsLevel(board, nullptr);
        ++s.DeepeningNesting;
    }
    if (!mated) {
        const TChessboard saved = board;
        // The gap counts move pairs: 13 plies cut to 9 give 2. Nested gaps add up, while an
        // allowance of zero stays zero.
        const i16 g = (i16)((p - d) / 2);
        if (outermost) {
            s.DepthReduction = g;
        } else {
            s.DepthReduction = (i16)(s.DepthReduction + g);
            if (s.AdditionalMovesAllowance != 0) s.AdditionalMovesAllowance = (i16)(s.AdditionalMovesAllowance + g);
        }
        // The word is indexed by plies left, so it must move along with the reduced count.
        s.PerPlyWord[d] = s.PerPlyWord[p];
        board.PliesLeft = (u16)d;
        mated = SearchRecursion::FindMate<SM_SOLVE, false>(board, true) > 0;
        board = saved;
        if (!outermost && s.AdditionalMovesAllowance != 0) s.AdditionalMovesAllowance = (i16)(s.AdditionalMovesAllowance - g);
    }
    TakeBackOwnNodes(problem.NodeCounter, tally);
    board.PliesLeft = (u16)p;
    s.DepthReduction = outermost ? 0 : savedGap;
    s.AdditionalMovesAllowance = outermost ? 0 : savedAllowance;
    --s.DeepeningNesting;
    return mated;
}

// The body is visible only here, so another MaxPlies needs its own instantiation line to link.
template bool SingleDepthSearch<9>(TChessboard&);
