// SearchDefenderReplies: the Black-to-move node of the core search, and its strict-edge retry.
//
// A mate is proved when every legal reply is mated; the first reply that escapes, comes back doubtful
// or repeats a position above this node ends the node with that answer. The board itself is never
// changed: every reply is made on a copy in the ply stack's slot of the node's ply.
//
// The best-defence analysis runs the same loop in two further modes. SM_DEFENCE (every level below the
// analysis root): its own reply filter, the heuristic-position map confirming register mates, the analysis'
// quicker-mate check, and the White nodes of SM_DEFENCE without their own register stage (the loop looks the
// child up itself). SM_DEFENCEROOT adds the defence statistics (what each reply cost in defence nodes, for
// TProblemContext::FlagBestCountedDefence) and the refutation reports, and at the analysis root (the plies
// of TProblemContext::DefenceAnalysisParam) it searches every reply instead of leaving at the first escape.
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/replyfilters/DefenderReplyFilters.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/boardtests/UnblockList.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/DefenceStatistics.h"
#include "search/boardfacts/MovesLog.h"
#include "search/quickermate/DefenceQuickerMate.h"
#include "search/boardfacts/DefenceReplyReport.h"
#include "platform/Sync.h"

namespace {

// Below this many plies the replies are generated figure by figure and not filtered.
constexpr u16 FilteredReplyPlies = 4;
// One-colour play is considered only for long enough lines.
constexpr u16 OneColourMinimumPlies = 13;
// A black bishop with fewer moves is not worth lifting while Black has pawns.
constexpr u8 OneColourBishopMoves = 5;
// A register mate of the analysis within this many plies (13 under node flag 0x20) is a short one.
constexpr int ShortMatePlies = 11;
constexpr int ShortMatePliesWide = 13;
constexpr u16 NodeFlagWideShortMate = 0x20;


int Sign(int v) { return (v > 0) - (v < 0); }

template <int Mode, bool LogMoves>
class TDefenderNode {
public:
    TDefenderNode(TChessboard& board, TGrandchildRepetitionLine* lineAboveParent)
        : B(board), Problem(*board.Problem), S(board.PlyStack->SearchState.Data), D(board.PliesLeft),
          LineAboveParent(lineAboveParent),
          // The analysis-root plies: the best-defence analysis keeps them in the problem's DefenceAnalysisParam
          // (one thread runs the analysis, so no other ply stack's value could differ).
          AnalysisRoot(Mode == SM_DEFENCEROOT && board.PliesLeft == board.Problem->DefenceAnalysisParam)
    {
        Statistics.Problem = &Problem;
    }
    ~TDefenderNode();
    TDefenderNode(const TDefenderNode&) = delete;
    TDefenderNode& operator=(const TDefenderNode&) = delete;

    TSearchResult Run();

private:
    bool GenerateFilteredReplies(TSearchResult& result);
    bool TakeFilterVerdict(int verdict, TSearchResult& result);
    bool GenerateNextFigureBatch();
    void MarkQueenTarget();
    void AppendPassReply();
    bool SearchBatch(TSearchResult& result);
    bool ProbeRegisterForChild(TChessboard& child, TSearchResult& result, bool& mated);
    bool IsMatedByQuickerMate(TChessboard& child);
    TSearchResult SearchChild(TChessboard& child);
    bool TakeChildResult(TSearchResult r, const TChessboard& child, TSearchResult& result);
    void PassOverSiblingPromotions(int& i);
    void ApplyOneColourSimplification(TChessboard& child) const;
    TSearchResult RunLoop();
    // Mode 1: the defence statistics and the refutations.
    void ClearStatistics();
    void ClearStatisticsOnStop();
    void FinishRecorder() { Recorder.reset(); }
    bool IsHeldUnflagged(const TMove& reply);
    void FlagOff(const TMove& reply);
    void Refute(const TMove& reply);
    bool IsRequestForAllThreadsPending() const;
    bool ConfirmRegisterMate(TChessboard& child);

    TChessboard& B;
    TProblemContext& Problem;
    TSearchStateData& S;
    const u16 D;
    // The line above the node's parent, kept by the parent (null when the caller keeps none).
    TGrandchildRepetitionLine* const LineAboveParent;
    TMove Replies[ReplyListCapacity];
    u8 Count = 0;
    // Squares of the black figures not yet taken by the figure-by-figure batches (the board never changes
    // in the node); filled at the first batch.
    u64 UnscannedBlackFigures = 0;
    bool BlackFiguresGathered = false;
    bool LastBatch = true;
    bool LegalReplyMade = false;
    // Mode 1.
    const bool AnalysisRoot;
    TDefenceResultList Statistics;
    TFirstMoveStatsGuardPtr Recorder;
    bool Refuted = false;
    bool Doubtful = false;
    bool Repeated = false;
    int Current = 0;  // index of the reply being searched
};

// Every exit of a mode-1 loop hands its statistics to the problem, which flags the defence that cost most.
template <int Mode, bool LogMoves>
TDefenderNode<Mode, LogMoves>::~TDefenderNode()
{
    if constexpr (Mode == SM_DEFENCEROOT) {
        FinishRecorder();
        try {
            TPlatformLockGuard<TPlatformLock> guard(Problem.DefenceMovesLock);
            Problem.FlagBestCountedDefence(Statistics);
        } catch (...) {
            // The statistics only choose among the defences; an analysis without them still stands.
        }
    }
}

template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::ClearStatistics()
{
    if constexpr (Mode == SM_DEFENCEROOT) {
        Statistics.Results.clear();
        if (Recorder) Recorder->Discard = 1;
    }
}

// A poll ended the loop: a stop (of the thread, its stop level or its own) leaves no measure of the defences;
// a skip hands the statistics over as they stand.
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::ClearStatisticsOnStop()
{
    if (IsThreadStopped(B)) ClearStatistics();
}

// The problem's defence-move list holds the reply without its flag: an earlier analysis found it refuted.
// The reply is then taken off the list when it holds it flagged.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::IsHeldUnflagged(const TMove& reply)
{
    TPlatformLockGuard<TPlatformLock> guard(Problem.DefenceMovesLock);
    if (Problem.DefenceMoves.empty()) return false;
    bool held = false;
    for (const TMove& m : Problem.DefenceMoves)
        if (m.From == reply.From && m.To == reply.To && m.PromotionType() == reply.PromotionType()) held = true;
    return held && !Problem.RemoveFlaggedDefenceMove(reply);
}

template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::FlagOff(const TMove& reply)
{
    TPlatformLockGuard<TPlatformLock> guard(Problem.DefenceMovesLock);
    Problem.SetDefenceMoveFlag(reply, false);
}

// A reply whose search answered no mate: counted, the statistics cleared, flagged off in the problem's list
// and announced through its callback, in every pass. Flagged off, it counts as refuted without a new search
// in the analysis' next run over the same list; the analysis itself switches the callback off and empties
// the list around its heuristic passes, so an escape found under special heuristics stands for no longer
// than those passes. (Doubtful and repetition answers are reported only where the search is exact.)
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::Refute(const TMove& reply)
{
    Refuted = true;
    ClearStatistics();
    ReportExactDefenceReply(B, reply);
}

// A pause, skip or stop aimed at every thread: a 0 that comes back meanwhile may be the request's, not an escape.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::IsRequestForAllThreadsPending() const
{
    const TSolveState& st = Problem.SolveState;
    return st.GetState() != SS_RUN && st.GetTarget() == SS_ALL_THREADS;
}

template <int Mode, bool LogMoves>
TSearchResult TDefenderNode<Mode, LogMoves>::Run()
{
    // Only a stop found while polling empties the statistics (in the loop); any other early exit hands them
    // over as they stand.
    return RunLoop();
}

template <int Mode, bool LogMoves>
TSearchResult TDefenderNode<Mode, LogMoves>::RunLoop()
{
    if (WaitWhileThreadHeld(B) != PollGoOn) return SR_NOMATE;
    if (D == 0) {
        if (B.BlackKingChecker < 0) return SR_NOMATE;
        return B.CanBlackParryCheck() ? SR_NOMATE : SR_MATE;
    }
    TSearchResult result;
    if (D >= FilteredReplyPlies) {
        if (GenerateFilteredReplies(result)) return result;
    } else if (B.BlackKingChecker >= 0) {
        Count = B.GenerateBlackCheckEvasions(Replies);
    } else {
        LastBatch = !GenerateNextFigureBatch();
    }
    for (;;) {
        AppendPassReply();
        if (SearchBatch(result)) return result;
        int index = Count;
        const int poll = PollSolveStateBetweenMoves(B, false, false, Replies, Count, index);
        if (poll != PollGoOn) {
            ClearStatisticsOnStop();
            return (TSearchResult)poll;
        }
        if (LastBatch) break;
        LastBatch = !GenerateNextFigureBatch();
    }
    if (AnalysisRoot) {
        if (Refuted) return SR_NOMATE;
        if (Doubtful) return SR_DOUBTFUL;
        if (Repeated) return SR_REPETITION;
    }
    if (LegalReplyMade) return SR_MATE;
    return B.BlackKingChecker >= 0 ? SR_MATE : SR_NOMATE;
}

// True when the filter's verdict ends the node.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::GenerateFilteredReplies(TSearchResult& result)
{
    const u8 generated = GenerateFullBlackMoveList(B, Replies);
    const int kept = FilterAndOrderDefenderRepliesWithParentLine<Mode, true, LogMoves>(B, generated, Replies, LineAboveParent);
    if (kept < 0) return TakeFilterVerdict(kept, result);
    Count = (u8)kept;
    if (D + 1 == B.RootPliesLeft) MarkQueenTarget();
    return false;
}

template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::TakeFilterVerdict(int verdict, TSearchResult& result)
{
    ClearStatistics();
    const TSolveState& st = Problem.SolveState;
    // A skip ends the node at once when the board the running depth-limited deepening started on lies below
    // the skip depth: the whole deepening is put off, not only this node.
    if (st.GetState() == SS_SKIPMOVE && st.Addresses(ContextNumberOf(S)) && S.MateProbeNesting != 0 &&
        S.MateProbeStartPlies < st.SkipDepth.load()) {
        // Counted as a skip cut: the nodes above that searched through this one then store no verdict, which
        // the skip, not a search, decided (an unproved verdict kept as a fact).
        CountSkipCut(Problem.SolveState, S);
        result = SR_NOMATE;
        return true;
    }
    if (verdict <= SR_REPETITION) {
        const u16 bound = S.PerPlyWord[D - 1];
        if (bound > D) {
            S.PerPlyWord[D] = bound;
            result = (TSearchResult)std::max(verdict, -128);
        } else {
            result = SR_DOUBTFUL;
        }
        return true;
    }
    result = verdict == SR_NOANSWER ? SR_NOMATE : SR_DOUBTFUL;
    if constexpr (LogMoves) LogNodeResultToMovesLog(B, result);
    return true;
}

// The next black figure, from the scan square on, that has a move gives the batch; false (and an
// empty batch) when none is left.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::GenerateNextFigureBatch()
{
    if (!BlackFiguresGathered) {
        UnscannedBlackFigures = BlackFigureSquares(B.Fields);
        BlackFiguresGathered = true;
    }
    while (UnscannedBlackFigures != 0) {
        const int square = std::countr_zero(UnscannedBlackFigures);
        UnscannedBlackFigures &= UnscannedBlackFigures - 1;
        Count = GenerateBlackFigureMoves(B, square, Replies);
        if (Count != 0) return true;
    }
    Count = 0;
    return false;
}

// At Black's first ply, a white queen three fields diagonally from the black king that pins the lone
// black rook becomes the ply stack's queen target, for the special heuristics deeper down.
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::MarkQueenTarget()
{
    if (B.BlackKingChecker >= 0 || (B.Heur & SH_USEBLOCKBLACKPAWNSLEVEL) || S.TargetField >= 0) return;
    const int bkFile = B.BlackKingFile, bkRank = B.BlackKingRank;
    if (KingDistance(bkFile, bkRank, B.WhiteKingFile, B.WhiteKingRank) != 2) return;
    const int queen = B.LastMove.To;
    if (queen > 63 || B.Fields[queen] != WQUEEN) return;
    if (std::abs(SquareFile(queen) - bkFile) != 3 || std::abs(SquareRank(queen) - bkRank) != 3) return;
    if (B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights != 1) return;
    if (B.BlackRooks != 1 || B.BlackQueens + B.BlackBishops + B.BlackKnights != 0 || B.WhiteQueenField < 0) return;
    const int df = Sign(SquareFile(B.WhiteQueenField) - bkFile), dr = Sign(SquareRank(B.WhiteQueenField) - bkRank);
    if (!IsOnBoard(bkFile + 2 * df, bkRank + 2 * dr)) return;
    if (B.Fields[MakeSquare(bkFile + df, bkRank + dr)] != BROOK || B.Fields[MakeSquare(bkFile + 2 * df, bkRank + 2 * dr)] != EMPTY)
        return;
    u8 attacker = 0;
    if (B.FindBlackAttackerOfFieldExceptKing(SquareFile(queen), SquareRank(queen), &attacker)) return;
    TChessboard& copy = *B.PlyStack->ChildSlot(D);
    copy = B;
    copy.Parent = &B;
    if (copy.MakeBlackPassMoveInPlace() && CanWhiteFigureMove(copy, queen, 0)) S.TargetField = (i8)queen;
}

template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::AppendPassReply()
{
    if (B.OneColourMode() == 0 || B.BlackKingChecker >= 0) return;
    const u8 king = B.BlackKingSquare();
    Replies[Count++] = TMove{king, king, 0, 0};
}

// True when the node is decided (result set).
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::SearchBatch(TSearchResult& result)
{
    TPublishedMoveList published(S, D);
    published.Publish(Replies, Count);
    for (int i = 0; i < Count; ++i) {
        FinishRecorder();
        const int poll = PollSolveStateBetweenMoves(B, false, true, Replies, Count, i);
        if (poll != PollGoOn) {
            ClearStatisticsOnStop();
            result = (TSearchResult)poll;
            return true;
        }
        if (AnalysisRoot && IsHeldUnflagged(Replies[i])) {
            // Refuted in an earlier run of the analysis: not searched again.
            Refuted = true;
            continue;
        }
        TChessboard& child = *B.PlyStack->ChildSlot(D);
        child = B;
        child.Parent = &B;
        const i8 made = child.MakeBlackMove(&Replies[i], D >= FilteredReplyPlies);
        if (made == 0) continue;
        if constexpr (LogMoves) LogMoveToMovesLog(child, Replies[i], made < 0 ? 0 : 1);
        LegalReplyMade = true;
        S.MoveIndex[D] = S.ReplyIndex[D] = (u8)i;
        Current = i;
        if constexpr (Mode == SM_DEFENCEROOT) Recorder = MakeFirstMoveStatsGuard(Replies[i], Problem, Statistics);
        if (made < 0) {
            // White can no longer mate after the reply. The move maker may have left the board unfinished
            // (a king move stops before the plies are counted down), so no search may run on it: the analysis
            // root takes the reply for the refutation it is and goes on with the next one. The draw is one of
            // material, not of a heuristic, so the reply is flagged off and reported in every pass: closed to
            // the heuristic pass, an exact refutation would stay unlisted and unannounced there.
            if (AnalysisRoot) {
                Refuted = true;
                ClearStatistics();
                ReportExactDefenceReply(B, Replies[i]);
                FinishRecorder();
                continue;
            }
            if constexpr (Mode == SM_DEFENCEROOT) {
                FlagOff(Replies[i]);
                Refuted = true;
                ClearStatistics();
            }
            result = SR_NOMATE;
            return true;
        }
        // Only the answer of this reply's own node may pass over its sibling promotions. A flag left over from
        // another node would pass over sibling promotions that were never searched: unsearched replies would
        // read as mated, a mate that no search proved.
        if (Replies[i].PromotionType() != 0) S.PromotionCaptureFlag = 0;
        if ((B.Heur & SH_ZUGZWANGTRIANGLES) && !MatchesZugzwangTrianglePosition(child)) {
            child.Heur &= ~SH_ZUGZWANGTRIANGLES;
            child.HeurParams = ComputeHeurParams(child);
        }
        // The heuristic's bit is the simplification's first condition, asked here before the call.
        if (B.Pass == 1 && (child.Heur & SH_ONECOLORPLAYPOSSIBLE)) ApplyOneColourSimplification(child);
        if (D != 2) {
            bool mated = false;
            if (ProbeRegisterForChild(child, result, mated)) return true;
            if (mated) continue;
            if (IsMatedByQuickerMate(child)) {
                if constexpr (Mode == SM_DEFENCEROOT) {
                    if (Recorder) Recorder->Flag = 1;
                }
                PassOverSiblingPromotions(i);
                continue;
            }
        }
        const TSearchResult r = SearchChild(child);
        if (TakeChildResult(r, child, result)) return true;
        // A mated reply, and at the analysis root every searched reply whatever its answer, passes over the
        // sibling promotions its own node's mate made needless.
        PassOverSiblingPromotions(i);
    }
    FinishRecorder();
    return false;
}

// True when the register's answer ends the node; mated when it proves this reply mated.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::ProbeRegisterForChild(TChessboard& child, TSearchResult& result, bool& mated)
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
    if (!reg || !IsRegisterApplicable(child)) return false;
    const i8 r = reg->Find(child.PliesLeft, child, child.Heur, child.HeurParams);
    if (r <= SR_NOANSWER || (r == SR_DOUBTFUL && B.Pass >= 2)) return false;
    if (r == SR_NOMATE || r == SR_DOUBTFUL) {
        if constexpr (LogMoves) {
            S.DoubtfulReason = r == SR_NOMATE ? 0 : (u32)-1;
            LogNodeResultToMovesLog(child, r);
        }
        result = r;
        return true;
    }
    if constexpr (Mode == SM_DEFENCEROOT) {
        if (!ConfirmRegisterMate(child)) return false;
    } else if (Problem.DefenceAnalysisActive && S.DeepeningNesting == 0) {
        // Outside a quicker-mate analysis: the ply stack's one nesting count, DeepeningNesting, counts the
        // analyses and the deepening searches alike.
        const bool known = Mode == SM_SOLVE
                               ? FindSolvedPositionInHeurMap(Problem, child.PliesLeft, child, child.Heur, child.HeurParams)
                               : LookupSolvedPositionInHeurMap(Problem, child.PliesLeft, child, child.Heur, child.HeurParams);
        if (!known) return false;
    }
    if constexpr (LogMoves) LogLineToMovesLog(child, "Mate found (pos.in temp.reg.)");
    mated = true;
    return false;
}

// Mode 1, a register mate of a reply: during the analysis the known mate length decides whether the reply
// is a short mate (the recorder's flag); a long one is first put to the quicker-mate check. The register's
// answer stands when the heuristic-position map knows the position (its cost credited to the counters).
// False: the reply goes on to the quicker-mate stage and the search. A long mate that the check proves
// quicker goes on there too: that stage leaves a reply the global register covers to the search, and only
// an uncovered one is taken for the short mate the check found.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::ConfirmRegisterMate(TChessboard& child)
{
    if (!Problem.DefenceAnalysisActive) return true;
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
    const u16 plies = child.PliesLeft;
    int known = reg->Find(plies, child, child.Heur, child.HeurParams);
    if (known == SR_MATE) {
        known = plies;
        if (plies > 1) {
            const i32 quickest = reg->FindQuickestMate((u16)(plies - 2), child, child.Heur, child.HeurParams);
            if (quickest > 0) known = quickest;
        }
    }
    const int limit = (B.NodeFlags & NodeFlagWideShortMate) ? ShortMatePliesWide : ShortMatePlies;
    if (known > limit) {
        if (!(child.Heur & SH_ZUGZWANGTRIANGLES) && child.OneColourMode() == 0 &&
            CheckQuickerMateInDefenceAnalysis<SM_DEFENCE>(child))
            return false;
    } else if (Recorder) {
        Recorder->Flag = 1;
    }
    // Outside a quicker-mate analysis (DeepeningNesting, the ply stack's one nesting count) the map must know it.
    if (S.DeepeningNesting == 0 && !LookupSolvedPositionInHeurMap(Problem, plies, child, child.Heur, child.HeurParams))
        return false;
    return true;
}

// Positions the global register covers are left to the search, which asks the register itself.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::IsMatedByQuickerMate(TChessboard& child)
{
    if ((child.Heur & SH_ZUGZWANGTRIANGLES) || child.OneColourMode() != 0) return false;
    if ((child.NodeFlags & NF_GLOBAL_REGISTER_COVERED) && HasNoCastlingOrEnPassantRights(child)) {
        if (TGlobalSubregister* sub = GetOrLoadSubregister(child)) {
            ReleaseGlobalSubregister(sub);
            return false;
        }
    }
    // Every reply position the global register does not cover gets its own quicker-mate analysis, also one
    // that an equal position answered without a mate before: the analysis may prove the mate from what the
    // register has learnt since.
    if constexpr (Mode == SM_SOLVE) {
        if (!FindQuickerMateWithAdditionalMoves(child)) return false;
    } else {
        if (!CheckQuickerMateInDefenceAnalysis<SM_DEFENCE>(child)) return false;
    }
    if constexpr (LogMoves) {
        if (S.AdditionalMovesUsed)
            LogLineToMovesLog(child, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
    }
    return true;
}

// The White node of the child: the mode's own in ordinary solving; below both analysis modes the White
// nodes of SM_DEFENCE, without their own register stage (the loop has looked the child up already).
template <int Mode, bool LogMoves>
TSearchResult TDefenderNode<Mode, LogMoves>::SearchChild(TChessboard& child)
{
    constexpr int ChildMode = Mode == SM_SOLVE ? SM_SOLVE : SM_DEFENCE;
    constexpr bool UseRegister = Mode == SM_SOLVE;
    if (!(D >= 17 && B.RootPliesLeft - D <= 6 && S.DynamicUnblockRetry && AreDontLetFigureUnblockFiguresStillBlocked(child)))
        return FindMate<ChildMode, LogMoves>(child, UseRegister);
    const u32 heur = child.Heur, heurParams = child.HeurParams;
    child.Heur |= SH_DONTLETFIGUREUNBLOCK;
    child.HeurParams = ComputeHeurParams(child);
    TSearchResult r = FindMate<ChildMode, LogMoves>(child, UseRegister);
    if (r <= 0) {
        child.Heur = heur;
        child.HeurParams = heurParams;
        r = FindMate<ChildMode, LogMoves>(child, UseRegister);
    }
    child.Heur = heur;
    child.HeurParams = heurParams;
    return r;
}

// True when the child's answer ends the node (result set); false when the reply is mated.
template <int Mode, bool LogMoves>
bool TDefenderNode<Mode, LogMoves>::TakeChildResult(TSearchResult r, const TChessboard& child, TSearchResult& result)
{
    if (r > 0) return false;
    if constexpr (Mode == SM_DEFENCEROOT) {
        const TMove reply = Replies[Current];
        if (r == SR_NOMATE) {
            // A 0 while a request to every thread is pending may be the request's: neither reported nor
            // taken for an escape, and the loop leaves (a stop never reads as a mate).
            const bool pending = IsRequestForAllThreadsPending();
            if (!pending) Refute(reply);
            if (pending || !AnalysisRoot) {
                if constexpr (LogMoves) LogNodeResultToMovesLog(child, r);
                FinishRecorder();
                result = r;
                return true;
            }
            return false;
        }
        if (IsDefenceReportOpen(B)) ReportDefenceReply(B, reply);
        ClearStatistics();
        if (r == SR_REPETITION) Repeated = true;
        else Doubtful = true;
        if (!AnalysisRoot) {
            if constexpr (LogMoves) {
                if (r > SR_REPETITION) LogNodeResultToMovesLog(child, r);
            }
            result = r;
            return true;
        }
        return false;
    }
    if (r <= SR_REPETITION) {
        // The repetition closes here unless the repeated position lies above this node.
        const u16 bound = S.PerPlyWord[D - 1];
        if (bound > D) {
            S.PerPlyWord[D] = bound;
            result = r;
        } else {
            result = B.Pass == 1 ? SR_DOUBTFUL : SR_NOMATE;
        }
        return true;
    }
    if constexpr (LogMoves) LogNodeResultToMovesLog(child, r);
    result = r;
    return true;
}

// After a mated promotion whose mate began by taking on the promotion field, the other promotions of
// the same pawn lead to the same position after that capture and need no search.
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::PassOverSiblingPromotions(int& i)
{
    const TMove m = Replies[i];
    if (m.PromotionType() == 0 || !S.PromotionCaptureFlag) return;
    S.PromotionCaptureFlag = 0;
    while (i + 1 < Count && Replies[i + 1].From == m.From && Replies[i + 1].To == m.To) ++i;
    int kept = i + 1;
    for (int k = i + 1; k < Count; ++k)
        if (Replies[k].From != m.From || Replies[k].To != m.To) Replies[kept++] = Replies[k];
    Count = (u8)kept;
    // The ply's published count follows the shortened list: the panel would otherwise show replies past its
    // end, moves this node no longer has.
    PublishMoveList(S, D, Replies, Count);
}

// In a bishop ending where White's bishop and king keep to one colour, the black bishop of the other
// colour is lifted off, and the node below verifies the mate for every square it could stand on.
template <int Mode, bool LogMoves>
void TDefenderNode<Mode, LogMoves>::ApplyOneColourSimplification(TChessboard& c) const
{
    if (!(c.Heur & SH_ONECOLORPLAYPOSSIBLE) || !c.FigureFieldsValid || c.OneColourMode() != 0) return;
    if (c.PliesLeft == c.RootPliesLeft || c.PliesLeft < OneColourMinimumPlies) return;
    if (c.WhiteQueens + c.BlackQueens + c.WhiteRooks + c.BlackRooks + c.BlackKnights != 0) return;
    if (c.BlackBishops != 1 || c.WhiteBishops != 1) return;
    const int colour = SquareColour(c.WhiteBishopFields[0]);
    int bishop = 0;
    while (bishop < 64 && c.Fields[bishop] != BBISHOP) ++bishop;
    if (bishop == 64 || SquareColour(bishop) == colour) return;
    if (c.Heur & SH_DONTLETFIGUREUNBLOCK)
        for (const u8 watched : c.DontLetFigureUnblock)
            if (watched == bishop) return;
    TMove scratch[MaxMovesPerPosition];
    if (c.BlackPawns != 0 && GenerateBlackFigureMoves(c, bishop, scratch) < OneColourBishopMoves) return;
    if (!IsBlackBishopSeparableFromKing(c, bishop) || SquareColour(c.WhiteKingSquare()) != colour) return;
    if (!DoWhiteKnightsHaveFreeApproachToBlackKing(c) || !ArePawnsFixedForOneColourPlay(c, colour)) return;
    if (c.WhiteKnights != 0) {
        for (int k = 0; k < c.WhiteKnights && k < 2; ++k)
            if (SquareColour(c.WhiteKnightFields[k]) != colour) return;
        if (!DoWhiteKnightsGuardFieldsNearBlackKing(c)) return;
    }
    c.ModeFlags = (u8)((c.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | (colour == 1 ? 1 : 2));
    c.HeurParams = ComputeHeurParams(c);
    c.Fields[bishop] = EMPTY;
    --c.BlackBishops;
}

} // namespace

// One body for both entries: the node's loop is built once, inside it.
template <int Mode, bool LogMoves>
TSearchResult SearchDefenderRepliesWithParentLine(TChessboard& board, TGrandchildRepetitionLine* lineAboveParent)
{
    TDefenderNode<Mode, LogMoves> node(board, lineAboveParent);
    return node.Run();
}

template <int Mode, bool LogMoves>
TSearchResult SearchDefenderReplies(TChessboard& board)
{
    return SearchDefenderRepliesWithParentLine<Mode, LogMoves>(board, nullptr);
}

template <bool LogMoves>
TSearchResult SearchDefenderRepliesWithEdgeRetry(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const u32 heur = board.Heur, heurParams = board.HeurParams;
    const u8 strict = s.KeepKingOnTheEdgeStrict, added = s.KeepKingOnTheEdgeAdded;
    const auto restore = [&] {
        board.Heur = heur;
        board.HeurParams = heurParams;
        s.KeepKingOnTheEdgeStrict = strict;
        s.KeepKingOnTheEdgeAdded = added;
    };
    // Besides `Heur`, `HeurParams` and the strictness flag, the retry also keeps `KeepKingOnTheEdgeAdded`: the
    // reply tests of the short searches read that flag as "a retry wrapper runs with SH_KEEPKINGONTHEEDGE
    // added", and refute a king step off the edge at once only then. Set here while the stricter try runs, it
    // is put back for the plain run and afterwards, so that it never outlives the try it describes. The flag
    // is defined as set while a retry wrapper runs with the bit added; a wrapper that did not set it would
    // leave the short searches under a rule that is never in force.
    if (!(heur & SH_KEEPKINGONTHEEDGE)) s.KeepKingOnTheEdgeAdded = 1;
    board.Heur |= SH_KEEPKINGONTHEEDGE;
    s.KeepKingOnTheEdgeStrict = 1;
    board.HeurParams = ComputeHeurParams(board);
    TSearchResult r = SearchDefenderReplies<SM_SOLVE, LogMoves>(board);
    if (r <= 0) {
        restore();
        r = SearchDefenderReplies<SM_SOLVE, LogMoves>(board);
    }
    restore();
    return r;
}

template TSearchResult SearchDefenderReplies<SM_SOLVE, false>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_SOLVE, true>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCEROOT, false>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCEROOT, true>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCE, false>(TChessboard&);
template TSearchResult SearchDefenderReplies<SM_DEFENCE, true>(TChessboard&);
template TSearchResult SearchDefenderRepliesWithParentLine<SM_SOLVE, false>(TChessboard&, TGrandchildRepetitionLine*);
template TSearchResult SearchDefenderRepliesWithParentLine<SM_SOLVE, true>(TChessboard&, TGrandchildRepetitionLine*);
template TSearchResult SearchDefenderRepliesWithParentLine<SM_DEFENCEROOT, false>(TChessboard&, TGrandchildRepetitionLine*);
template TSearchResult SearchDefenderRepliesWithParentLine<SM_DEFENCEROOT, true>(TChessboard&, TGrandchildRepetitionLine*);
template TSearchResult SearchDefenderRepliesWithParentLine<SM_DEFENCE, false>(TChessboard&, TGrandchildRepetitionLine*);
template TSearchResult SearchDefenderRepliesWithParentLine<SM_DEFENCE, true>(TChessboard&, TGrandchildRepetitionLine*);
template TSearchResult SearchDefenderRepliesWithEdgeRetry<false>(TChessboard&);
template TSearchResult SearchDefenderRepliesWithEdgeRetry<true>(TChessboard&);
