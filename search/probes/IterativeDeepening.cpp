#include "search/probes/IterativeDeepening.h"

#include <algorithm>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/probes/BlockBlackPawnsReSearch.h"
#include "search/searchstate/ThreadNodeTally.h"
#include "search/searchstate/SearchRecursion.h"
#include "core/SpecialHeuristicNames.h"

namespace {

constexpr u16 NodeFlagPrepared = 0x2;
// The additional-moves allowance is armed three moves before the last iteration of a long probe.
constexpr int AllowanceArmingLead = 6;
constexpr int AllowanceMinimumSpan = 15;

bool IsAllowanceMaterial(const TChessboard& b)
{
    return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights == 1 &&
           b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights == 0;
}

// The working fields of the deepening as they stood on entry; put back on every exit.
struct TDeepeningEntry {
    i16 Reduction;
    i16 Allowance;
    u8 InSearch;
    u16 Depth;
};

} // namespace

template <int MaxPlies>
bool DeepeningSearch(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    TProblemContext& problem = *board.Problem;
    ++s.DeepeningNesting;
    const TDeepeningEntry entry{s.DepthReduction, s.AdditionalMovesAllowance, s.InDeepeningSearch, s.DeepeningDepth};
    const u64 entryTally = ThreadNodeTally;
    const u64 entryNodes = problem.NodeCounter.load();
    const int d0 = board.PliesLeft;
    const int last = std::min(MaxPlies, d0);
    const bool outermost = s.DeepeningNesting == 1;
    bool blockedPawnsAllowed = board.Pass <= 1 && board.WhiteKingChecker < 0 &&
                               d0 > ((board.NodeFlags & NodeFlagPrepared) ? 13 : 11) && !(board.Heur & SH_SWEEPINGWHITEROOK);
    if (outermost) {
        s.DepthReduction = 0;
        s.AdditionalMovesAllowance = 0;
        s.OutermostDeepeningBoard = &board;
        s.OutermostDeepeningPlies = (u16)d0;
        // The global register is asked without its depth cut-offs below a deepening of a long enough board.
        // The deepening's own steps write no probe flag, though the probe flag is among the deepening's fields,
        // and no other step writes it. The solve driver's look-up, the root
        // indications and the progress display read this flag and its board's plies as the running
        // deepening's, and the deepening is the one that knows it runs, so it is set here (and put back on
        // every exit). Never set, the unfiltered look-up those readers are written for would never be made, and
        // the progress display would not show that a deepening runs.
        s.InDeepeningSearch = 1;
        s.DeepeningDepth = (u16)d0;
    }
    bool mated = false;
    for (int d = 1; d <= last && !mated; d += 2) {
        if (blockedPawnsAllowed && board.FigureFieldsValid && (d >= d0 / 3 || d >= last - 1) && s.SpecialHeuristicsTestDepth == 0) {
            board.PliesLeft = (u16)d0;
            // The re-search runs as a search of its own, outside the deepening.
            --s.DeepeningNesting;
            const u8 inSearch = s.InDeepeningSearch;
            if (outermost) s.InDeepeningSearch = 0;
            mated = TrySearchWithBlockBlackPawnsLevel(board, nullptr);
            s.InDeepeningSearch = inSearch;
            ++s.DeepeningNesting;
            blockedPawnsAllowed = false;
            if (mated) break;
        }
        const TChessboard saved = board;
        const i16 k = (i16)((d0 - d) / 2);
        if (outermost) {
            s.DepthReduction = k;
            if (d + AllowanceArmingLead == last) {
                if (d0 - d >= AllowanceMinimumSpan && !(board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) &&
                    (!s.AllowanceRestricted || IsAllowanceMaterial(board))) {
                    s.AdditionalMovesUsed = 0;
                    s.AdditionalMovesAllowance = k;
                }
            } else if (d + AllowanceArmingLead > last && s.AdditionalMovesAllowance > 0) {
                s.AdditionalMovesAllowance = k;
            }
        } else {
            s.DepthReduction = (i16)(s.DepthReduction + k);
            if (s.AdditionalMovesAllowance != 0) s.AdditionalMovesAllowance = (i16)(s.AdditionalMovesAllowance + k);
        }
        s.PerPlyWord[d] = s.PerPlyWord[d0];
        board.PliesLeft = (u16)d;
        mated = SearchRecursion::FindMate<SM_SOLVE, false>(board, true) > 0;
        board = saved;
        if (!outermost) {
            if (s.AdditionalMovesAllowance != 0) s.AdditionalMovesAllowance = (i16)(s.AdditionalMovesAllowance - k);
            s.DepthReduction = (i16)(s.DepthReduction - k);
        }
    }
    board.PliesLeft = (u16)d0;
    // Probe nodes are not the solve's work: the counter gets its value from the entry back in one exchange,
    // so every node counted meanwhile leaves it, other threads' included; the tally goes back too, so that an
    // enclosing probe does not take this probe's nodes off twice.
    problem.NodeCounter.exchange(entryNodes);
    ThreadNodeTally = entryTally;
    s.DepthReduction = outermost ? 0 : entry.Reduction;
    s.AdditionalMovesAllowance = outermost ? 0 : entry.Allowance;
    s.InDeepeningSearch = entry.InSearch;
    s.DeepeningDepth = entry.Depth;
    --s.DeepeningNesting;
    return mated;
}

bool DispatchSearchVariant(TChessboard& board, i16 plies)
{
    switch (plies) {
    case 1: case 2: return DeepeningSearch<1>(board);
    case 3: case 4: return DeepeningSearch<3>(board);
    case 5: case 6: return DeepeningSearch<5>(board);
    case 7: case 8: return DeepeningSearch<7>(board);
    case 9: case 10: return DeepeningSearch<9>(board);
    case 11: case 12: return DeepeningSearch<11>(board);
    case 13: case 14: return DeepeningSearch<13>(board);
    case 15: case 16: return DeepeningSearch<15>(board);
    case 17: case 18: return DeepeningSearch<17>(board);
    default: return false;
    }
}

template bool DeepeningSearch<1>(TChessboard&);
template bool DeepeningSearch<3>(TChessboard&);
template bool DeepeningSearch<5>(TChessboard&);
template bool DeepeningSearch<7>(TChessboard&);
template bool DeepeningSearch<9>(TChessboard&);
template bool DeepeningSearch<11>(TChessboard&);
template bool DeepeningSearch<13>(TChessboard&);
template bool DeepeningSearch<15>(TChessboard&);
template bool DeepeningSearch<17>(TChessboard&);
template bool DeepeningSearch<19>(TChessboard&);
