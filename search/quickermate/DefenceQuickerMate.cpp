// The quicker-mate check of the best-defence analysis and its mode-1 queen-line search.
//
// The check is the iterative deepening of the ordinary search with the analysis' own White node and
// queen-line search, behind a graded depth limit: at most 13 plies (11 in most positions without a
// strong reason for more) before the two bonuses for a freshly captured black queen and a fresh queen
// promotion. A mate it reports is one that a search of the mode proved within the board's plies.
#include "search/quickermate/DefenceQuickerMate.h"

#include <algorithm>
#include <atomic>

#include "core/MaterialCounts.h"
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/quickermate/DefenceQueenLine.h"
#include "search/probes/QueenLineSearchBody.h"
#include "search/searchstate/ThreadNodeTally.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/quickermate/ProblemMoveRecords.h"
#include "search/boardtests/PawnDomination.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

// Node-flag bits read here (set by the White move preparation and the nodes above).
constexpr u16 NodeFlagPrepared = 0x2;
constexpr u16 NodeFlagShortLimit = 0x20;
constexpr u16 NodeFlagHalvedLimit = 0x80;
// Position-flag bit set by the White move preparation: the check keeps to 11 plies.
constexpr u16 PositionFlagShortLimit = 0x200;

constexpr int DeepeningLimit = 13;
constexpr int ShortLimit = 11;
constexpr int ManyQueensLimit = 9;
constexpr int QueenCaptureBonus = 6;
constexpr int PromotionBonus = 2;
// The allowance is armed three White moves before the last iteration, for a long enough remainder.
constexpr int AllowanceLead = 6;
constexpr int AllowanceMinimumSpan = 15;

constexpr u32 EdgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK |
                               SH_ASSERTBLACKKINGSURROUNDED;
constexpr u32 SurroundingHeuristics = SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE;

int CountMenOnFields(const TChessboard& b)
{
    int men = 0;
    for (const u8 f : b.Fields) men += f != EMPTY;
    return men;
}

bool HasWhitePawnOnSeventhRank(const TChessboard& b)
{
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN) return true;
    return false;
}

// The ply-stack bookkeeping and the counters of one check, put back on every exit (a thrown error
// included): the board's plies, the node counter and in mode 2 the defence node counter (each set back to
// its entry value in one exchange, so that what any thread counted meanwhile leaves it, also when no
// search ran), the depth reduction and the allowance (0 after an outermost check) and the deepening
// nesting count. Only the early end of the depth limit (KeepCounters) leaves the counters as they are.
template <int Mode>
class TDefenceCheckFrame {
public:
    explicit TDefenceCheckFrame(TChessboard& board)
        : B(board), S(board.PlyStack->SearchState.Data), Problem(*board.Problem), Plies(board.PliesLeft),
          Tally(ThreadNodeTally), Nodes(board.Problem->NodeCounter.load()),
          DefenceNodes(board.Problem->DefenceNodeCounter.load()),
          Reduction(S.DepthReduction), Allowance(S.AdditionalMovesAllowance)
    {
        Level = ++S.DeepeningNesting;
    }
    ~TDefenceCheckFrame()
    {
        B.PliesLeft = Plies;
        if (!KeepCounters) {
            // One exchange, as the deepening's exit makes it: every node counted meanwhile leaves the counter.
            Problem.NodeCounter.exchange(Nodes);
            // The tally goes back with the counter: an enclosing probe that takes its own nodes back off the
            // counter by the tally (DeepeningSearch, SingleDepthSearch, the quicker-mate deepening) would
            // otherwise take the nodes this exchange already dropped off a second time, from other work.
            ThreadNodeTally = Tally;
            if constexpr (Mode == SM_DEFENCE) {
                Problem.DefenceNodeCounter.exchange(DefenceNodes);
            }
        }
        S.DepthReduction = Level == 1 ? 0 : Reduction;
        S.AdditionalMovesAllowance = Level == 1 ? 0 : Allowance;
        --S.DeepeningNesting;
    }
    TDefenceCheckFrame(const TDefenceCheckFrame&) = delete;
    TDefenceCheckFrame& operator=(const TDefenceCheckFrame&) = delete;

    bool Outermost() const { return Level == 1; }
    // Set by the early end of the depth limit, which puts back only the deepening fields.
    bool KeepCounters = false;

private:
    TChessboard& B;
    TSearchStateData& S;
    TProblemContext& Problem;
    const u16 Plies;
    const u64 Tally;
    const u64 Nodes;
    const u64 DefenceNodes;
    const i16 Reduction;
    const i16 Allowance;
    u8 Level = 0;
};

// White's last move took a black queen that had not come from a promoted black pawn of this line, and
// the bonus material is on the board (the edge heuristics, a white queen, two or three white officers).
bool QueenCaptureExtends(const TChessboard& B, int m)
{
    const TChessboard* parent = B.Parent;
    if (!parent || !parent->Parent || parent->LastMove.To > 63) return false;
    const TChessboard* grand = parent->Parent;
    const int D = B.PliesLeft;
    int s = parent->LastMove.To;
    if (grand->Fields[s] != BQUEEN || B.BlackQueens != 0 || 2 * m > D + 1) return false;
    const bool grandIsRoot = grand->PliesLeft == grand->RootPliesLeft;
    if (B.RootPliesLeft - D >= 3 && (!grandIsRoot || (grand->Parent && B.Problem->ContinuationAnalysisActive))) {
        // Follow the queen back through Black's earlier moves: a black pawn's move onto its square was its
        // promotion.
        for (const TChessboard* a = grand; a && a->Parent; a = a->Parent->Parent) {
            const TMove mv = a->LastMove;
            if (mv.To != s || mv.From > 63) continue;
            s = mv.From;
            if (a->Parent->Fields[s] == BPAWN) return false;
        }
    }
    const int w = WhiteOfficers(B);
    return (B.Heur & EdgeHeuristics) && B.WhiteQueens > 0 && (w == 2 || w == 3);
}

// White's last move promoted a pawn to a queen, another white pawn stands on the 7th rank and at most one
// white officer is not dominated by black pawns.
bool PromotionExtends(const TChessboard& B)
{
    const TChessboard* parent = B.Parent;
    if (!parent || parent->LastMove.PromotionType() != FT_QUEEN || B.WhitePawns == 0 || !HasWhitePawnOnSeventhRank(B))
        return false;
    int dominated = 0;
    for (int sq = 0; sq < 64; ++sq) {
        switch (B.Fields[sq]) {
        case WBISHOP: dominated += IsWhiteBishopDominatedByBlackPawns(B, sq); break;
        case WROOK: dominated += IsWhiteRookDominatedByBlackPawns(B, sq); break;
        case WQUEEN: dominated += IsWhiteQueenDominatedByBlackPawns(B, sq); break;
        case WKNIGHT: dominated += IsWhiteKnightDominatedByBlackPawns(B, sq); break;
        default: break;
        }
    }
    return WhiteOfficers(B) - dominated <= 1;
}

// The depth limit of the check. leaveAtOnce: the check gives up before any search.
int DepthLimit(const TChessboard& B, bool outermost, bool& leaveAtOnce)
{
    const int D = B.PliesLeft;
    if (B.Problem->DefenceAnalysisOption == 0) return D - 2;
    const u32 heur = B.Heur;
    const int w = WhiteOfficers(B);
    int m = (heur & SH_SWEEPINGWHITEROOK) && B.BlackKingRank >= 1 && outermost ? std::min(D, DeepeningLimit)
                                                                                : std::min(D - 1, DeepeningLimit);
    bool cap = (B.NodeFlags & NodeFlagShortLimit) || heur == 0 || (B.WhiteQueens >= 2 && w >= 3);
    if (!cap && !(heur & EdgeHeuristics) && D < B.RootPliesLeft - 4) {
        const bool loneQueenFarAway =
            B.WhiteQueens > 0 && w == 1 &&
            KingDistance(B.WhiteKingFile, B.WhiteKingRank, B.BlackKingFile, B.BlackKingRank) >= 4 &&
            !IsWhitePawnNextToBlackKing(B);
        cap = B.WhiteQueens == 0 || loneQueenFarAway;
    }
    if (cap) m = std::min(m, ShortLimit);
    if (heur & (SH_ZUGZWANG | SH_ONECOLORPLAYPOSSIBLE | SH_SWEEPINGWHITEROOK)) {
        if ((heur & SH_ONECOLORPLAYPOSSIBLE) || (B.NodeFlags & NodeFlagHalvedLimit)) {
            const int t = m / 2 + 3;
            m = t < D && t <= 7 ? t : t - 2;
        }
        if ((heur & SH_ZUGZWANG) && !(heur & SurroundingHeuristics)) m = std::min(m, ShortLimit);
    }
    if (B.PositionFlags & PositionFlagShortLimit) m = std::min(m, ShortLimit);
    if (B.PositionFlags & PF_FRESH_BOARD) {
        if (heur & SH_ZUGZWANG) {
            if (D == B.RootPliesLeft - 2 && IsMoveListedForPreviousMove(B)) {
                leaveAtOnce = true;
                return 0;
            }
        } else {
            // No deeper than the candidate evaluation looked.
            m = std::min<int>(m, B.PlyStack->SearchState.Data.EvaluatorDepthCap);
        }
    }
    if (B.WhiteQueens >= 3 && CountMenOnFields(B) < 16) m = std::min(m, ManyQueensLimit);
    if (QueenCaptureExtends(B, m)) {
        m += QueenCaptureBonus;
        while (m > D) m -= 2;
    }
    if (m < 14 && PromotionExtends(B)) m += PromotionBonus;
    return m;
}

// The mode's queen-line search.
template <int Mode>
u8 QueenLineSearch(TChessboard& B)
{
    if constexpr (Mode == SM_DEFENCEROOT) return TryQueenLineSearchInDefenceAnalysis<SM_DEFENCEROOT>(B);
    else return TryQueenLineSearchInDefenceAnalysis(B);
}

} // namespace

template <int Mode>
bool CheckQuickerMateInDefenceAnalysis(TChessboard& B)
{
    static_assert(Mode == SM_DEFENCEROOT || Mode == SM_DEFENCE, "the defence analysis' modes");
    if (!B.PlyStack || !B.Problem) return false;
    TSearchStateData& S = B.PlyStack->SearchState.Data;
    if (S.MateProbeNesting != 0) return false;

    TDefenceCheckFrame<Mode> frame(B);
    const bool outermost = frame.Outermost();
    const int D = B.PliesLeft;
    bool leaveAtOnce = false;
    const int m = DepthLimit(B, outermost, leaveAtOnce);
    if (leaveAtOnce) {
        frame.KeepCounters = true;
        return false;
    }
    // The phase mark lets a stop be aimed at this check (the problem's phase hook, null in the program): the
    // stop rule is checked phase by phase, and this check can run long.
    TSolvePhaseScope phase(outermost ? B.Problem : nullptr, TSolvePhase::QuickerMate);
    const int n = std::min(m, D);
    const int w = WhiteOfficers(B);
    bool queenLinePermitted = B.Pass <= 1 && B.WhiteKingChecker < 0 && S.ZugzwangTriangles.bTriangleSearchRunning == 0 &&
                              D > ((B.NodeFlags & NodeFlagPrepared) ? 13 : 11) && !(B.Heur & SH_SWEEPINGWHITEROOK);
    if (outermost) {
        S.DepthReduction = 0;
        S.AdditionalMovesAllowance = 0;
        S.OutermostDeepeningPlies = (u16)D;
        S.OutermostDeepeningBoard = &B;
    }
    for (int d = 1; d <= n; d += 2) {
        if (queenLinePermitted && B.FigureFieldsValid && (d >= D / 3 || d >= n - 1) && S.SpecialHeuristicsTestDepth == 0) {
            queenLinePermitted = false;
            B.PliesLeft = (u16)D;
            --S.DeepeningNesting;
            u8 r = 0;
            try {
                r = QueenLineSearch<Mode>(B);
            } catch (...) {
                ++S.DeepeningNesting;
                throw;
            }
            ++S.DeepeningNesting;
            if (r != 0) return true;
        }
        const TChessboard saved = B;
        const i16 x = (i16)((D - d) / 2);
        if (outermost) {
            S.DepthReduction = x;
            if (d + AllowanceLead == n) {
                if (D - d >= AllowanceMinimumSpan && !(B.NodeFlags & NF_GLOBAL_REGISTER_COVERED) &&
                    (!S.AllowanceRestricted || (w == 1 && BlackOfficers(B) == 0))) {
                    S.AdditionalMovesUsed = 0;
                    S.AdditionalMovesAllowance = x;
                }
            } else if (d + AllowanceLead > n && S.AdditionalMovesAllowance > 0) {
                S.AdditionalMovesAllowance = x;
            }
        } else {
            S.DepthReduction = (i16)(S.DepthReduction + x);
            if (S.AdditionalMovesAllowance != 0) S.AdditionalMovesAllowance = (i16)(S.AdditionalMovesAllowance + x);
        }
        S.PerPlyWord[d] = S.PerPlyWord[D];
        B.PliesLeft = (u16)d;
        TSearchResult r;
        try {
            r = SearchRecursion::FindMate<Mode, false>(B, true);
        } catch (...) {
            B = saved;
            throw;
        }
        B = saved;
        if (!outermost) {
            if (S.AdditionalMovesAllowance != 0) S.AdditionalMovesAllowance = (i16)(S.AdditionalMovesAllowance - x);
            S.DepthReduction = (i16)(S.DepthReduction - x);
        }
        if (r > 0) return true;
    }
    return false;
}

template <int Mode>
u8 TryQueenLineSearchInDefenceAnalysis(TChessboard& board)
{
    static_assert(Mode == SM_DEFENCEROOT, "mode 2 has its own entry point (search/quickermate/DefenceQueenLine.h)");
    return RunQueenLineSearch<Mode>(board, nullptr) ? 1 : 0;
}

template bool CheckQuickerMateInDefenceAnalysis<SM_DEFENCEROOT>(TChessboard&);
template bool CheckQuickerMateInDefenceAnalysis<SM_DEFENCE>(TChessboard&);
template u8 TryQueenLineSearchInDefenceAnalysis<SM_DEFENCEROOT>(TChessboard&);
