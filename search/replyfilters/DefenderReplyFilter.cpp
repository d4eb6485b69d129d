// The defender reply filter: plays every black reply on a copy, recognises the replies that decide
// the node at once, scores the others so that the most dangerous defences come first, and tells the
// node how many replies it has to search.
//
// Only illegal replies ever get the pruning key, so the kept prefix is exactly the set of legal
// replies; the node's verdicts come from exact tests (White checkmated, White unable to stop Black's
// mating checks, a repeated position).
//
// One template serves every caller. Mode 0 is the full filter; Mode 1 the first level of a
// black-defence analysis, where a reply that would decide the node is reported as a refutation and
// the filter goes on; Mode 2 the reduced filter of the short searches and the deeper analysis levels.
// Without the heuristics test a FindForcedMate board is filtered under SH_FINDFORCEDMATE alone; with
// LogMoves the reply behind each decision is written to the moves log.
//
// Repetition bounds: the bound of the node's ply (PliesLeft D) is PerPlyWord[D - 1], and a bound
// handed to the next ply goes to PerPlyWord[D]; so the node with the most plies the table can hold
// still writes inside it.
#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardfacts/DefenceReplyReport.h"
#include "search/boardfacts/DontLetFigureUnblockTests.h"
#include "search/probes/HeuristicHooks.h"
#include "search/shortsearches/KingZoneMeasures.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "search/boardmeasures/ReplyFilterProbeTriggers.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "search/searchstate/RepetitionBounds.h"
#include "search/boardmeasures/UnstoppableBlackChecks.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/MovesLog.h"
#include "search/searchstate/SearchRecursion.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/replyfilters/ReducedReplyFilter.h"
#include "search/replyfilters/ReplyKeySort.h"

namespace {

constexpr int VerdictDoubtful = -1;
constexpr int VerdictNoMate = -2;
constexpr int VerdictRepetition = -3;
constexpr i8 FirstKey = -128;
constexpr u16 SafeModeRepetitionPlies = 13;
constexpr u16 CloseRepetitionPlies = 16;
constexpr int CloseRepetitionDistance = 4;
// Plies from which the checking-mate demotion pays for itself.
constexpr u16 DemotionPlies = 17;
constexpr int DemotionStep = 5;
constexpr u16 EdgeDemotionPlies = 12;

i8 KeyOf(const TMove& m) { return (i8)m.SortKey; }

template <int Mode, bool VerifyHeuristics, bool LogMoves>
class TReplyFilter {
    static_assert(Mode >= 0 && Mode <= 2, "modes: 0 solving, 1 defence-analysis root, 2 reduced");
    static_assert(Mode != 1 || VerifyHeuristics, "the defence analysis always verifies the heuristics");

public:
    TReplyFilter(TChessboard& board, u8 count, TMove* moves, TGrandchildRepetitionLine* lineAboveParent)
        : B(board), S(board.PlyStack->SearchState.Data), Problem(*board.Problem), Count(count), Moves(moves), D(board.PliesLeft),
          EntryHeur(board.Heur), EntryHeurParams(board.HeurParams),
          Narrowed(!VerifyHeuristics && (board.Heur & SH_FINDFORCEDMATE) != 0), Repetitions(lineAboveParent)
    {
        N.Reduced = Reduced;
        N.Mode = (u8)Mode;
        N.VerifyHeuristics = VerifyHeuristics;
        N.LogMoves = LogMoves;
        N.EntryHeur = EntryHeur;
    }

    int Run()
    {
        const u8 saved = S.ReplyFilterRunning;
        if (saved == 0) S.ReplyFilterBoard = &B;
        S.ReplyFilterRunning = 1;
        const u32 entryHeur = B.Heur, entryParams = B.HeurParams;
        if (Narrowed) {
            B.Heur = SH_FINDFORCEDMATE;
            B.HeurParams = ComputeHeurParams(B);
        }
        const int r = Filter();
        // With the heuristics narrowed to SH_FINDFORCEDMATE the caller finds its own again, whatever the exit;
        // otherwise the node's words are left as the filter's tests leave them.
        if (Narrowed) {
            B.Heur = entryHeur;
            B.HeurParams = entryParams;
        }
        S.ReplyFilterRunning = saved;
        return r;
    }

private:
    // The short searches' filter (mode 2): no depth-gated rule and no check verdict.
    static constexpr bool Reduced = Mode == 2;
    int Filter();
    bool FailsPartialHeuristicsTest(TChessboard& child, const TMove& reply);
    // A verdict, or 0 to go on; index advances through the list.
    int ScorePass();
    int ScoreReply(int i);
    int ScoreReplyByRuleChain(TReplyScore& score, const TMove& reply);
    // The rule for a reply whose child repeats `earlier`, found `steps` plies up, under the problem's mode
    // `safe` as this reply found it.
    int TestRepetition(TChessboard& child, int i, const TChessboard* earlier, int steps, bool safe, bool& skipReply);
    int TestCheckVerdicts(TChessboard& child, const TMove& reply);
    void DemoteRepliesSafeFromCheckingMate();
    bool TakeSecondPass();
    int KeptCount() const;
    int ProbeKeptReplies(int kept);
    bool ShouldProbeNearNode() const;
    int ProbeCapturesAndPromotions(int kept);
    bool ShouldForceProbes() const;
    bool IsSkipRequestBelow(u16 plies) const;
    // A reply that decides the node: true when the filter ends with the verdict (Modes 0 and 2);
    // Mode 1 reports it as a refutation and goes on (false). The logging instances write its line.
    bool Decides(TChessboard& child, const TMove& reply);
    // Mode 1 reports the reply; the logging instances write its line (in this order).
    void ReportAndLog(TChessboard& child, const TMove& reply);
    void LogReply(TChessboard& child);
    // The call point for a rule's own verdict on the reply (a probe inside a rule): Mode 1 reports the
    // reply and goes on (0); the other modes end the filter with the verdict. No log line: a rule's
    // probe is not one of the filter's decisions.
    int RuleVerdict(const TMove& reply, int verdict);
    void CopyRepetitionBoundUp() { CopyRepetitionBoundToNextPly(S, D); }

    TChessboard& B;
    TSearchStateData& S;
    TProblemContext& Problem;
    const u8 Count;
    TMove* const Moves;
    const u16 D;
    // Without the heuristics test a FindForcedMate board is filtered under SH_FINDFORCEDMATE alone;
    // the entry words serve the partial test.
    const u32 EntryHeur, EntryHeurParams;
    const bool Narrowed;
    TReplyFilterNode N;
    // The line above the node, walked once for the repetition tests of all its replies.
    TChildRepetitionCandidates Repetitions;
};

template <int Mode, bool VerifyHeuristics, bool LogMoves>
void TReplyFilter<Mode, VerifyHeuristics, LogMoves>::LogReply(TChessboard& child)
{
    if constexpr (LogMoves) {
        LogMoveToMovesLog(child, child.LastMove, 1);
    } else {
        (void)child;
    }
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::RuleVerdict(const TMove& reply, int verdict)
{
    if constexpr (Mode == 1) {
        ReportDefenceReply(B, reply);
        return 0;
    } else {
        (void)reply;
        return verdict;
    }
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
void TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ReportAndLog(TChessboard& child, const TMove& reply)
{
    if constexpr (Mode == 1) ReportDefenceReply(B, reply);
    else (void)reply;
    LogReply(child);
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
bool TReplyFilter<Mode, VerifyHeuristics, LogMoves>::Decides(TChessboard& child, const TMove& reply)
{
    ReportAndLog(child, reply);
    return Mode != 1;
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::Filter()
{
    AnalyseReplyFilterNode(N, B);
    for (;;) {
        StartReplyFilterPass(N);
        if (const int v = ScorePass()) return v;
        if (N.RepetitionSeen) {
            RaiseRepetitionBound(S, D, N.MinRepetitionPly);
            ++S.RepetitionCuts;
            return VerdictRepetition;
        }
        DemoteRepliesSafeFromCheckingMate();
        SortRepliesByKey(Moves, Count);
        if (!TakeSecondPass()) break;
    }
    const int kept = KeptCount();
    if (kept == 0) return 0;
    return ProbeKeptReplies(kept);
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ScorePass()
{
    for (int i = 0; i < Count; ++i)
        if (const int v = ScoreReply(i)) return v;
    return 0;
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ScoreReply(int i)
{
    // The reply is made and tested on its list entry itself, not on a copy: the heuristics test, whose own
    // account defines its move argument, takes the caller's list entry and marks an exception there (bits
    // 0x20 and 0x80 of the promotion byte), and the caller and the node's own make of the reply read those
    // marks from the list. On a copy the marks would be lost, and the reply searched without them. The move
    // maker's write of the key byte loses no key: a reply that keeps its key unscored (a repetition seen in
    // safe mode) ends the call with -3 after the loop.
    TMove& reply = Moves[i];
    TChessboard& child = CopyIntoChildSlot(B);
    const i8 made = child.MakeBlackMove(&reply, false);
    if (made == 0) {
        reply.SortKey = PrunedSortKey;
        return 0;
    }
    if (made < 0) {
        // The one reply that counts goes to entry 0 by a swap, not a copy: copied, the list would lose the
        // reply in entry 0 and hold reply i twice, and a list that goes on being searched past entry 0 would
        // search reply i twice and reply 0 never, an unsearched reply read as mated. Swapped, the list keeps
        // every reply of the node once.
        std::swap(Moves[0], Moves[i]);
        return 1;
    }
    // The problem's mode is read for each reply: safe mode can be switched on while the filter runs (by the
    // heuristic choice of a node that a probe of an earlier reply searched, or by another thread solving the
    // problem), and the replies after the switch are judged by it.
    // Safe mode searches the lines near the leaves through: their replies are not tested for repetitions.
    const bool safe = Problem.SafeMode.load() != 0;
    const bool repetitionTested = !safe || D > SafeModeRepetitionPlies;
    // Most replies repeat nothing, and the candidates tell so inline; only a found position goes to the rule.
    int steps = 0;
    if (const TChessboard* earlier = repetitionTested ? Repetitions.FindRepeatedPositionOfMadeChild(child, steps) : nullptr) {
        bool skipReply = false;
        if (const int v = TestRepetition(child, i, earlier, steps, safe, skipReply)) return v;
        if (skipReply) return 0;
    }
    if (const int v = TestCheckVerdicts(child, reply)) return v;
    TReplyScore score;
    score.Reply = &reply;
    score.Child = &child;
    score.MovingFigure = B.Fields[reply.From];
    score.CapturedType = FigureType(B.Fields[reply.To]);
    if (VerifyHeuristics && B.Pass < 2) {
        // The reply's list entry itself goes along (see above): a heuristic that lets it through as an
        // exception marks it, and the node's own make of the reply reacts to the mark.
        const int r = SearchRecursion::CheckSpecialHeuristics<LogMoves>(child, &reply);
        if (r > 0) {
            // Mode 1 reports the reply and scores it from 0.
            const bool decides = Decides(child, reply);
            if (r == 3) CopyRepetitionBoundUp();
            if (decides) return -r;
        }
        if (r < 0) score.Main = score.Fine = -2;
    }
    if (!VerifyHeuristics && FailsPartialHeuristicsTest(child, reply)) {
        LogReply(child);
        return VerdictDoubtful;
    }
    if (N.RepetitionSeen) return 0;
    if (score.MovingFigure == BKING) ++N.KingReplyCount;
    if (const int v = ScoreReplyByRuleChain(score, reply)) return v;
    reply.SortKey = SortKeyOf(score.Main, score.Fine);
    return 0;
}

// The scoring chain of one reply, in its order. A verdict (negative) only from the probe of a
// checking promotion in a heuristic pass (Mode 1 reports it).
template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ScoreReplyByRuleChain(TReplyScore& score, const TMove& reply)
{
    // Each group is called only where its gate says that one of its rules may score the reply.
    if (MayKingZoneAndCheckRulesScore(N, score)) ScoreReplyByKingZoneAndCheckRules(N, score);
    if (MaySpecialHeuristicRulesScore(N, score)) ScoreReplyBySpecialHeuristicRules(N, score);
    if (IsQuietForCaptureRules(N, score)) {
        ScoreReplyNearingBlackKing(N, score);
    } else if (const int verdict = ScoreReplyByCaptureAndPromotionRules(N, score, VerifyHeuristics)) {
        // Mode 1 reports the probe's verdict and goes on scoring.
        if (verdict == VerdictRepetition) CopyRepetitionBoundUp();
        if (const int v = RuleVerdict(reply, verdict)) return v;
    }
    if (score.MovingFigure == BKING) ScoreKingReplyByKingRules(N, score);
    if (!LeavesPawnRaceToFigureRules(N, score)) ScoreReplyByPawnRaceRules(N, score);
    else if (IsScoredByFigureRules(score)) ScoreFigureReplyByFigureRules(N, score);
    // The queen rules look at a node with one white queen, the closing rules at one far from the leaves.
    if (B.WhiteQueens == 1 && MayQueenAttackRulesScore(score)) ScoreReplyByQueenAttackRules(N, score);
    if (MayLateRulesScore(N, score)) ScoreReplyByLatePawnEdgeAndExchangeRules(N, score);
    if (!N.Near14) ScoreReplyByClosingRules(N, score);
    return 0;
}

// Of the entry heuristics only the black king's enclosure is tested, with the watched figures
// following the reply, and only in the first pass of the partially verified group.
template <int Mode, bool VerifyHeuristics, bool LogMoves>
bool TReplyFilter<Mode, VerifyHeuristics, LogMoves>::FailsPartialHeuristicsTest(TChessboard& child, const TMove& reply)
{
    if (!Narrowed || B.Pass > 1 || S.VerifyHeuristics != 255 || S.CustomThreatLevel != 0) return false;
    const u32 narrowedParams = child.HeurParams;
    child.Heur = EntryHeur;
    child.HeurParams = EntryHeurParams;
    if (const u8 index = FindDontLetFigureUnblockIndex(child, reply.From); index < 8) child.DontLetFigureUnblock[index] = reply.To;
    // Both instances ask the one test: it also names the prune reason, with the moves log on or off.
    const bool violates = CheckAssertBlackKingSurrounded<LogMoves>(child);
    child.Heur = SH_FINDFORCEDMATE;
    child.HeurParams = narrowedParams;
    return violates;
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::TestRepetition(TChessboard& child, int i, const TChessboard* earlier, int,
                                                                   bool safe, bool& skipReply)
{
    const u16 e = earlier->PliesLeft;
    const bool deepening = S.DeepeningNesting != 0;
    // While a deepening search runs, the plies left start afresh with each nested search: the distance is the
    // count of parent steps from the child to the first board of its line with the repeated board's plies left
    // (-1 when there is none); otherwise the difference of the plies left.
    int distance = e - child.PliesLeft;
    if (deepening) {
        distance = -1;
        int k = 1;
        for (const TChessboard* x = child.Parent; x; x = x->Parent, ++k)
            if (x->PliesLeft == e) {
                distance = k;
                break;
            }
    }
    if (!safe) {
        if constexpr (Mode == 1) ReportDefenceReply(B, Moves[i]);
        RaiseRepetitionBound(S, D, e);
        ++S.RepetitionCuts;
        return VerdictRepetition;
    }
    if (D < CloseRepetitionPlies && (distance > CloseRepetitionDistance || deepening)) {
        // A third occurrence: the board of the node's line (the node first) with the repeated board's plies left
        // must itself repeat an earlier board within the stipulation. The line is walked, not the ply stack's
        // slot for those plies: under the second block's redirect, or for a board made outside the slots, that
        // slot holds a board of another line, and its repetition would be read as this line's.
        const TChessboard* R = &B;
        while (R && R->PliesLeft != e) R = R->Parent;
        if (!R) return 0;
        int furtherSteps = 0;
        const TChessboard* again = FindRepeatedPositionOfLine(*R, furtherSteps);
        if (!again || again->PliesLeft == 0 || again->PliesLeft > Problem.StipulationPlies) return 0;
    }
    skipReply = true;
    if (distance < 5) {
        if constexpr (Mode == 1) ReportDefenceReply(B, Moves[i]);
        N.RepetitionSeen = true;
        if (e < N.MinRepetitionPly) N.MinRepetitionPly = e;
    } else {
        Moves[i].SortKey = (u8)FirstKey;
    }
    return 0;
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::TestCheckVerdicts(TChessboard& child, const TMove& reply)
{
    // Only a checking reply far enough from the leaves can decide the node here.
    if (child.WhiteKingChecker < 0 || N.Near14) return 0;
    const u8 hits = FindUnstoppableBlackCheck(B, child, N.Near14, Mode != 1);
    if (hits == 0) return 0;
    // Mode 1 reports each refutation and goes on with the further tests.
    if ((hits & UnstoppableCheckMatesWhite) && Decides(child, reply)) return VerdictNoMate;
    if ((hits & UnstoppableCheckFollowUp) && Decides(child, reply)) return VerdictNoMate;
    return 0;
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
void TReplyFilter<Mode, VerifyHeuristics, LogMoves>::DemoteRepliesSafeFromCheckingMate()
{
    if (N.Near14 || D < DemotionPlies || N.ShortProbeFailed || S.MateProbeNesting != 0) return;
    if (B.BlackKingChecker < 0 || N.BlackKingFreeFields < 2) return;
    // Pruned replies too: a legal reply that a rule pruned comes back when it is safe from a checking mate.
    for (int i = 0; i < Count; ++i) {
        TChessboard& child = CopyIntoChildSlot(B);
        TMove reply = Moves[i];
        if (child.MakeBlackMove(&reply, false) <= 0) continue;
        if (!IsBlackSafeFromShortMate(child, 3)) continue;
        const int key = KeyOf(Moves[i]) - DemotionStep;
        Moves[i].SortKey = (u8)(i8)(key < -128 ? -128 : key);
    }
}

// True when the list is to be scored once more in its sorted order.
template <int Mode, bool VerifyHeuristics, bool LogMoves>
bool TReplyFilter<Mode, VerifyHeuristics, LogMoves>::TakeSecondPass()
{
    const auto demoteBesideKing = [&] {
        if (D >= EdgeDemotionPlies && Count != 0 && B.Fields[Moves[0].From] == BROOK) DemoteMovesBesideWhiteKingOnEdge(B, Moves, Count);
    };
    if (N.SecondPass) {
        demoteBesideKing();
        return false;
    }
    if (N.KingReplyCount != 0 || B.BlackKingChecker >= 0 || Count == 0 || !DoAllRemainingMovesUseOneNonPawnFigure(B, Moves, Count))
        return false;
    const int f = Moves[0].From;
    if (KingDistance(f, B.BlackKingSquare()) == 1 && !IsFieldAttackedByWhite(B, SquareFile(f), SquareRank(f))) {
        demoteBesideKing();
        return false;
    }
    N.SecondPass = 1;
    N.WhiteFigureCount = (u8)(B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights);
    return true;
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::KeptCount() const
{
    for (int i = Count - 1; i >= 0; --i)
        if (Moves[i].SortKey != PrunedSortKey) return i + 1;
    return 0;
}

// Near the leaves the probes of the kept replies run only after a recent promotion or a capture of
// an officer, where a short mate is likely. The walk looks at the boards of the line that have a parent, up
// to nine moves back. The solving instances walk while a parent exists, the root's child too; the
// instances of the defence analysis (Mode 1, and the deeper levels' reduced filter with the moves log)
// stop without success at the board whose parent is the line's first board, so White's first move of the
// analysed line is not looked at there. Only whether the probes run differs; they prove mates and decide
// nothing, so either walk keeps every key.
template <int Mode, bool VerifyHeuristics, bool LogMoves>
bool TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ShouldProbeNearNode() const
{
    constexpr bool StopsAtFirstBoardsChild = Mode == 1 || (Mode == 2 && LogMoves);
    if (D <= 11) return false;
    if (B.RootPliesLeft - D <= 9) return true;
    const int officers = B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights + B.BlackQueens + B.BlackRooks +
                         B.BlackBishops + B.BlackKnights;
    if (officers > 1) return false;
    const auto hasParent = [](const TChessboard* x) { return x->Parent && x->Parent != x; };
    const TChessboard* x = &B;
    for (int step = 0; step < 9 && hasParent(x); ++step, x = x->Parent) {
        if (StopsAtFirstBoardsChild && !hasParent(x->Parent)) return false;
        const TMove& m = x->LastMove;
        if (m.From > 63 || m.To > 63) continue;
        const u8 taken = FigureType(x->Parent->Fields[m.To]);
        if (m.PromotionType() != 0 || taken == FT_BISHOP || taken == FT_ROOK || taken == FT_QUEEN || taken == FT_KNIGHT) return true;
    }
    return false;
}

// A skip request for this thread that covers a probe started below `plies`: the probe was cut short.
template <int Mode, bool VerifyHeuristics, bool LogMoves>
bool TReplyFilter<Mode, VerifyHeuristics, LogMoves>::IsSkipRequestBelow(u16 plies) const
{
    const TSolveState& st = Problem.SolveState;
    return st.GetState() == SS_SKIPMOVE && st.Addresses(ContextNumberOf(S)) && plies < st.SkipDepth.load();
}


// A probe's answer that is a verdict on its reply: no mate within the probe's plies (with or without
// doubt), or a search cut short by a stop, a skip or a repetition bound. A mate is none, and neither is a
// probe that did not run.
bool IsProbeVerdict(u8 r) { return r == MateProbeRefuted || r == MateProbeDoubtful || r == MateProbeStopped; }

// The probes of the kept replies prove short mates only, in every mode: none of them ends the filter on a
// probe's verdict (the defence analysis' deeper levels included, which would otherwise return it). A mate after one reply decides nothing about
// the node, and a probe that finds none within its few plies proves nothing about a node with more
// plies left: the probes never end the filter on a verdict and never change the keys, the order or the
// count. What they prove the searches keep in the register, where the node's own search finds it.
// Ending the filter with the first probe's failure (doubtful, no mate, cut short) was tried, and it lost a
// key: the bishop ending 6b1/5p1k/5B2/6P1/5N2/8/4K3/8 w, mate in 8 with the one-colour heuristic forced for
// the passes before the last, ended with no solution where Sf4-h5 mates (the exact last pass no longer found
// it). A plainly wrong result, so the probes keep to proving mates.
// A verdict still leaves its traces: the analysis' filter reports the reply (the report is closed while a
// heuristic pass probes, so a probe's failure never stands as a refutation), the logging instances write
// its line, and a probe cut short hands the node's repetition bound to the next ply. The one exit is the
// first stage's: a skip request for this thread that cut short a probe started below the skip depth.
template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ProbeKeptReplies(int kept)
{
    if (!VerifyHeuristics || B.Heur == 0 || B.Pass >= 2) return kept;
    // The reduced filter computes no 14-ply flag of its own but branches here as the probes define it: it
    // reads its flag held set (see AnalyseReplyFilterNode), never a value left uncomputed.
    if (N.Near14 && !ShouldProbeNearNode()) return kept;
    if (B.RootPliesLeft < 12 || D < 10 || S.DeepeningNesting != 0 || S.MateProbeNesting != 0) return kept;
    if ((B.Heur & SH_ONECOLORPLAYPOSSIBLE) && (B.OneColourMode() == 1 || B.OneColourMode() == 2)) return kept;
    S.ProbeBudget = 0;
    for (int i = 1; i < kept; ++i) {
        TChessboard& child = CopyIntoChildSlot(B);
        TMove reply = Moves[i];
        if (child.MakeBlackMove(&reply, false) <= 0) continue;
        const u8 r = FindMateWithinPlyBudget(child);
        if (!IsProbeVerdict(r)) continue;
        ReportAndLog(child, Moves[i]);
        if (r != MateProbeStopped) continue;
        // A skip for this thread that cut short a probe whose deepening started (on the child) below the skip
        // depth puts the node off, and no bound is handed on.
        if (IsSkipRequestBelow(S.MateProbeStartPlies)) return VerdictRepetition;
        CopyRepetitionBoundUp();
    }
    return ProbeCapturesAndPromotions(kept);
}

// Right after material fell or a pawn promoted, every kept reply is probed: short mates are likely.
template <int Mode, bool VerifyHeuristics, bool LogMoves>
bool TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ShouldForceProbes() const
{
    const int blackMinors = B.BlackBishops + B.BlackKnights, allMinors = blackMinors + B.WhiteBishops + B.WhiteKnights;
    const int blackHeavy = B.BlackQueens + B.BlackRooks;
    if (B.RootPliesLeft - D < 9 && B.WhiteQueens + B.WhiteRooks == 0 && (blackHeavy == 0 || (blackHeavy == 1 && allMinors < 7)))
        return true;
    const bool assertCase = B.WhiteQueens + B.WhiteRooks == 0 && B.WhiteBishops + B.WhiteKnights < 3 && (B.Heur & SH_ASSERTBLACKKINGSURROUNDED);
    const TChessboard* parent = B.Parent;  // made by Black's previous move
    if (BlackMoveStirs(parent, assertCase)) return true;
    // Black's previous move promoted (its board P1 and P1's parent P2 both exist).
    if (parent && parent->Parent && parent->LastMove.To < 64 && parent->LastMove.PromotionType() != 0) return true;
    // One move earlier: Black took an officer and White's answer gave check.
    const TChessboard* earlier = parent && parent->Parent ? parent->Parent->Parent : nullptr;
    if (BlackMoveStirs(earlier, assertCase) && parent->Parent->BlackKingChecker >= 0) return true;
    // The defence analysis' filters (Mode 1, and the deeper levels' reduced filter with the moves log) ask
    // for the board before Black's previous move's board as well; the solving filters do not.
    return IsAdvancedBlackPawnDangerous(B, Mode == 1 || (Mode == 2 && LogMoves));
}

template <int Mode, bool VerifyHeuristics, bool LogMoves>
int TReplyFilter<Mode, VerifyHeuristics, LogMoves>::ProbeCapturesAndPromotions(int kept)
{
    constexpr u32 Excluded = SH_SWEEPINGWHITEROOK | SH_ONECOLORPLAYPOSSIBLE | SH_ZUGZWANGTRIANGLES | SH_USEBLOCKBLACKPAWNSLEVEL | SH_SEASNAKE;
    // The gate names the ply stack's nested-search byte too: no routine writes it, it stays at its reset
    // value 0, so that term never shuts the gate (see AnalyseReplyFilterNode).
    if (D < 14 || (B.Heur & Excluded)) return kept;
    if ((B.Heur & SH_FINDFORCEDMATE) && !S.PreliminaryPass && !S.CustomThreatLevel && S.VerifyHeuristics != 1) return kept;
    const bool force = ShouldForceProbes();
    const int cap = (D < 21 || (B.Heur & SH_FINDFORCEDMATE)) ? 6 : 8;
    // The second stage starts two plies above the first stage's budget.
    const int first = S.ProbeBudget + 2;
    if (first > cap) return kept;
    for (int i = first == cap ? 1 : 0; i < kept; ++i) {
        TChessboard& child = CopyIntoChildSlot(B);
        TMove reply = Moves[i];
        const u8 moved = B.Fields[reply.From];
        if (child.MakeBlackMove(&reply, false) <= 0) continue;
        bool probe = force || IsOfficerType(FigureType(B.Fields[reply.To])) || reply.PromotionType() != 0 ||
                     IsLastMoveToDontLetFigureUnblockField(child);
        if (!probe && moved == BPAWN)
            probe = EvaluateBlackPawnCaptureOnField(child, (u8)SquareFile(reply.To), (i8)SquareRank(reply.To)) != 0;
        if (!probe && moved == BKING && (B.Heur & SH_ASSERTBLACKKINGSURROUNDED))
            probe = CanBlackKingWalkToRoomyField(child, 2, child.BlackKingFile, child.BlackKingRank);
        if (!probe) continue;
        if (GlobalRegisterInstance && GlobalRegisterInstance->FindLoadedSubregister(child)) continue;
        // The deepening itself, not the memory of barren probes: a probe skipped as equal to a barren one
        // would answer nothing, and its verdict would leave none of its traces.
        const u8 r = FindMateByIterativeDeepening(child, (u16)first, (u16)cap, true);
        if (!IsProbeVerdict(r)) continue;
        ReportAndLog(child, Moves[i]);
        // No exit here, a skip's or a stop's included: a stopped probe hands the bound on like any other, and
        // the next probes meet the request at their first poll and leave at once, so the node's own poll ends
        // the node within a few milliseconds.
        if (r == MateProbeStopped) CopyRepetitionBoundUp();
    }
    return kept;
}

} // namespace

template <int Mode, bool WithHeuristicsTest, bool LogMoves>
int FilterAndOrderDefenderReplies(TChessboard& board, u8 count, TMove* replies)
{
    return FilterAndOrderDefenderRepliesWithParentLine<Mode, WithHeuristicsTest, LogMoves>(board, count, replies, nullptr);
}

template <int Mode, bool WithHeuristicsTest, bool LogMoves>
int FilterAndOrderDefenderRepliesWithParentLine(TChessboard& board, u8 count, TMove* replies, TGrandchildRepetitionLine* lineAboveParent)
{
    // A board without the ply stack or the problem that the frame reads (its child slots, safe mode, the
    // solve state) is a call outside the contract, where the frame would read through a null pointer: the
    // legal replies in list order are then what the node can search. A call with no reply runs the frame,
    // whose node analysis publishes the key figure's pin for the position test, and keeps none (0).
    if (!board.PlyStack || !board.Problem) return KeepLegalBlackMoves(board, replies, count);
    return TReplyFilter<Mode, WithHeuristicsTest, LogMoves>(board, count, replies, lineAboveParent).Run();
}

int FilterAndOrderReducedReplies(TChessboard& board, u8 count, TMove* replies)
{
    return FilterAndOrderDefenderReplies<2, false, false>(board, count, replies);
}

template int FilterAndOrderDefenderReplies<0, false, false>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<0, false, true>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<0, true, false>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<0, true, true>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<1, true, false>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<1, true, true>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<2, false, false>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<2, true, false>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderReplies<2, true, true>(TChessboard&, u8, TMove*);
template int FilterAndOrderDefenderRepliesWithParentLine<0, true, false>(TChessboard&, u8, TMove*, TGrandchildRepetitionLine*);
template int FilterAndOrderDefenderRepliesWithParentLine<0, true, true>(TChessboard&, u8, TMove*, TGrandchildRepetitionLine*);
template int FilterAndOrderDefenderRepliesWithParentLine<1, true, false>(TChessboard&, u8, TMove*, TGrandchildRepetitionLine*);
template int FilterAndOrderDefenderRepliesWithParentLine<1, true, true>(TChessboard&, u8, TMove*, TGrandchildRepetitionLine*);
template int FilterAndOrderDefenderRepliesWithParentLine<2, true, false>(TChessboard&, u8, TMove*, TGrandchildRepetitionLine*);
template int FilterAndOrderDefenderRepliesWithParentLine<2, true, true>(TChessboard&, u8, TMove*, TGrandchildRepetitionLine*);
