// FindMate: the White-to-move node of the core search.
//
// Around its move loop it uses every shortcut the engine has (global and temporary register, mate in
// one at the last ply, strict-edge re-search, one-colour verification, special-heuristic move lists,
// thread splitting) and stores its own result when the position allows it.
#include "search/shortsearches/RegisterProbe.h"
#include "search/nodes/FindMate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/HeuristicHooks.h"
#include "search/searchstate/KeyMoveRing.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/MoveLevelHeuristicTests.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/boardtests/SolveDriverHelpers.h"
#include "search/quickermate/ProblemMoveRecords.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/boardfacts/RefusedSquaresMate.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/ThreadNodeTally.h"
#include "search/boardfacts/SpecialHeuristicServices.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/boardfacts/SearchExtensions.h"
#include "search/boardfacts/MovesLog.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/nodes/Scheduler.h"

namespace {

// Heuristics that replace White's ordinary move list.
constexpr u32 SpecialListMask = SH_ZUGZWANG | SH_SEASNAKE | SH_KEYWHITEFIGURE | SH_ZUGZWANGTRIANGLES | SH_ONECOLORPLAYPOSSIBLE;
// Heuristics under which a checks-first list is generated figure by figure: the bits 0x800c4. The rule's names
// put the main-diagonal rule (0x20) among the four, but its value has the extended-edge rule (0x40) in its
// place. The value is followed: it is the one the candidate generator's own mask (0x80044) agrees with, so
// that both lists of the same moves are built the same way.
constexpr u32 IncrementalListMask = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_ASSERTBLACKKINGSURROUNDED;
static_assert(SpecialListMask == 0x88400018u && IncrementalListMask == 0x800C4u);

// Node flags the search reads: set by the White move preparation, and the early level split.
constexpr u16 NodeFlagPrepared = 0x2;

// The global register is probed inside a deepening only near its root, or after a recent exchange.
constexpr int GlobalProbeRootDistance = 14;
constexpr int GlobalProbeRecentMoves = 13;


int CountOfficers(const TChessboard& b)
{
    return b.WhiteQueens + b.BlackQueens + b.WhiteRooks + b.BlackRooks + b.WhiteBishops + b.BlackBishops + b.WhiteKnights +
           b.BlackKnights;
}

// One of the last moves of the line promoted or took a figure other than a pawn.
bool WasFigureExchangedRecently(const TChessboard& board)
{
    const TChessboard* b = &board;
    for (int k = 0; k < GlobalProbeRecentMoves && b->Parent; ++k, b = b->Parent) {
        const TMove& m = b->LastMove;
        if (m.PromotionType() != 0) return true;
        if (m.To < 64 && FigureType(b->Parent->Fields[m.To]) > FT_PAWN) return true;
    }
    return false;
}

// A board of one ply that Run answers with its mate-in-one test alone: no moves handed over (which the node
// would take off the ply stack), the global register's stage refused by its entry test, and the temporary
// register's stage refused by its depth test or not asked for.
bool IsPlainLastPly(const TChessboard& board, bool useTemporaryRegister)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (s.HandOverMode != 0) return false;
    if ((board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) && !board.Problem->DefenceAnalysisActive &&
        HasNoCastlingOrEnPassantRights(board))
        return false;
    return !useTemporaryRegister || !(s.DeepeningNesting != 0 && s.AdditionalMovesAllowance >= 1);
}

template <int Mode, bool LogMoves>
class TFindMateNode {
public:
    TFindMateNode(TChessboard& board, bool useTemporaryRegister, bool registerFree = false)
        : B(board), Problem(*board.Problem), S(board.PlyStack->SearchState.Data), D(board.PliesLeft),
          UseTemporaryRegister(useTemporaryRegister), RegisterFree(registerFree), SafeMode(board.Problem->SafeMode.load() != 0),
          EntrySkipCuts(board.Problem->SolveState.SkipCuts.load(std::memory_order_relaxed)),
          EntryStamp(Mode == SM_SOLVE ? 0 : board.Problem->DefenceNodeCounter.load())
    {
        TakeHandedOverMoves();
    }

    TSearchResult Run();

private:
    void TakeHandedOverMoves();
    bool ProbeGlobalRegister(TSearchResult& result);
    bool ShouldProbeGlobalRegister(const TGlobalSubregister* sub) const;
    bool ProbeTemporaryRegister(TSearchResult& result);
    bool PassProgressPoint();
    bool BuildFirstBatch(TSearchResult& result);
    bool BuildOrdinaryList(TSearchResult& result);
    bool IsSeaSnakeReleasedByPawnCapture() const;
    bool GenerateNextBatch();
    bool SplitOverThreads(TSearchResult& result);
    bool SearchBatch(TSearchResult& result);
    enum class TChildStep { Ready, Skipped, Decided };
    TChildStep PrepareChild(int& i, bool reorder, TSearchResult& result);
    void LogWorkerMate(int move);
    bool ShouldUseScheduler() const;
    TScheduler* CreateScheduler(bool& stopped);
    bool SearchBatchWithScheduler(TSearchResult& result);
    bool SearchOwnMove(int i, TSearchResult& result, bool prepared);
    bool TakeSlotResult(TScheduler& scheduler, u8 slot, u8 r, bool collecting, std::vector<int>& ownMoves, TSearchResult& result);
    void CountChildResult(TSearchResult r);
    bool TakeChildResult(TChessboard& child, int i, TSearchResult r, TSearchResult& result);
    bool IsKingRecedingMove(const TMove& m) const;
    TSearchResult SearchChild(TChessboard& child);
    TSearchResult RecordMate(const TMove& m);
    TSearchResult FinishNode(bool& retry);
    TSearchResult FinishSafeMode();
    TSearchResult FinishQuickMode();
    bool IsStorable() const;
    void StoreNoMate(bool recordInMap = true);
    void StoreDoubtful();
    void RecordInHeuristicPositions(u32 heur, u32 heurParams);
    void TakeBackRefutedMoves();
    void CountSmallNode();
    void ClearHeuristic(u32 bit);
    void RaiseBoundFromChildPly();

    TChessboard& B;
    TProblemContext& Problem;
    TSearchStateData& S;
    const u16 D;
    const bool UseTemporaryRegister;
    // The register-free node: no look-up of its own position, no one-colour verification, and the mating
    // move left in the ply stack's LastMatingMove.
    const bool RegisterFree;
    // The problem's mode when the node started. The heuristic choice of another node may switch the solve to
    // safe mode meanwhile; the node's moves were cut and counted under this mode, so it finishes under it too
    // (a node that started in quick mode ends as quick mode ends, with its own repetition count). Finished
    // under the other mode, a node whose children counted their repetitions as quick mode does would store a
    // "no mate" that holds for this line only as a fact of the position, and a later line through it would
    // be refuted without a search: a lost key.
    const bool SafeMode;
    const u32 EntrySkipCuts;
    // The best-defence analysis (modes 1 and 2): the defence node counter on entry (the analysis runs its nodes
    // on one thread, so the counter's advance is what the node cost). Mode 2 also keeps the
    // defence node counter after the register stages and when the move being tried began, in the problem's
    // entry and move snapshots of index D / 2 (MoveStampsA, MoveStampsB).
    const u64 EntryStamp;
    TMove Moves[WhiteMoveListCapacity];
    u8 Count = 0;
    u8 PreparedCount = 0;
    u8 Cursor = 0;
    bool Incremental = false;
    bool MoreBatches = false;
    u8 HandOverMode = 0;  // the hand-over taken from the ply stack (0 none)
    u8 UnblockRetry = 0;
    u8 SchedulerHint = 0;
    int Doubt = 0;
    int Repetitions = 0;
    // The earlier positions of the line that the node's children can repeat, walked up at the first child.
    TChildRepetitionCandidates RepetitionCandidates;
    // The boards above the node that its grandchildren can repeat, walked up at the first child's reply
    // filter for the filters of all its children.
    TGrandchildRepetitionLine LineAboveNode;
};

template <int Mode, bool LogMoves>
TSearchResult TFindMateNode<Mode, LogMoves>::Run()
{
    // A board without plies has no slot below it to build a child in.
    if (D == 0) return SR_NOMATE;
    TSearchResult result;
    if (!RegisterFree) {
        if (ProbeGlobalRegister(result)) return result;
        // Mode 1 makes the register stage whatever its caller asks.
        if ((UseTemporaryRegister || Mode == SM_DEFENCEROOT) && ProbeTemporaryRegister(result)) return result;
    }
    // A nested search of this position at the same plies (the strict-edge pre-test, the one-colour
    // verification) writes both snapshots of this index again before the moves begin; a mate found here
    // then takes back from the nested search's entry on.
    if constexpr (Mode == SM_DEFENCE) Problem.MoveStampsA[D / 2] = Problem.DefenceNodeCounter.load();
    if (D < 4) CountSmallNode();
    if (D == 1) {
        if (RegisterFree) return HasWhiteMateInOneWithRefusedSquares(B) ? SR_MATE : SR_NOMATE;
        return B.HasWhiteMateInOne() ? SR_MATE : SR_NOMATE;
    }
    if (D > 16 && B.RootPliesLeft - D < 10 && !((B.Heur & SH_KEEPKINGONTHEEDGE) && S.KeepKingOnTheEdgeStrict) &&
        B.BlackKingEdgeDistance() == 0 && IsBlackKingDrivenToEdge(B)) {
        result = RunFindMateWithKeepKingOnTheEdge<Mode, LogMoves>(B);
        if (result > 0) return result;
    }
    if (D % 16 == 9 && (D == 9 || B.RootPliesLeft - D > 8) && !PassProgressPoint()) return SR_NOMATE;
    const u8 oneColour = B.OneColourMode();
    // Not in the register-free node: the check's variants are searched by the register's node (FindMate) and
    // its quicker-mate tries, which look up and store in the temporary register that the register-free node
    // is to keep off; such a node searches its one-colour board as it stands.
    if (!RegisterFree && (oneColour == 1 || oneColour == 2) && B.WhiteKnights > 0 && !DoWhiteKnightsGuardFieldsNearBlackKing(B) &&
        CheckFindMateWithExtraBlackBishop<Mode, LogMoves>(B))
        return SR_MATE;
    if (BuildFirstBatch(result)) return result;
    for (;;) {
        // The split is asked before the first batch only. An incremental list splits only when no further
        // batch remains, and the batch generator answers whether it produced a batch (more may follow), not
        // whether further figures remain. The last batch is known only when the next one fails, after its moves
        // were searched here; a later batch is never split, and the split's answer never has to be merged with
        // the verdicts of batches searched before it. The launcher's answer stands for the node by itself: after
        // earlier batches it would drop their doubt and repetition counts, and a node with a doubtful or cut
        // move would answer a plain "no mate", which the register would then keep as exact.
        if (SplitOverThreads(result)) return result;
        do {
            if (SearchBatch(result)) return result;
        } while (GenerateNextBatch());
        bool retry = false;
        result = FinishNode(retry);
        if (!retry) return result;
        Count = PreparedCount;
    }
}

// Moves handed over by a launcher are meant for exactly this call: they are taken off the ply stack
// on entry, so that a node answered early (by a register, or by the mate-in-one test) leaves no stale
// list behind for the next node of the thread.
template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::TakeHandedOverMoves()
{
    if (S.HandOverMode == 0) return;
    HandOverMode = S.HandOverMode;
    S.HandOverMode = 0;
    Count = S.HandedOverCount;
    std::memcpy(Moves, S.HandedOverMoves, sizeof(TMove) * Count);
    PreparedCount = Count;
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::ShouldProbeGlobalRegister(const TGlobalSubregister* sub) const
{
    // Inside a deepening, packed data (in memory or not) is probed only under the conditions below.
    if (S.DeepeningNesting == 0 || IsGlobalSubregisterUnpacked(sub)) return true;
    if (B.RootPliesLeft - S.OutermostDeepeningPlies < GlobalProbeRootDistance) return true;
    return S.AdditionalMovesAllowance > 4 && CountOfficers(B) < 2 && WasFigureExchangedRecently(B);
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::ProbeGlobalRegister(TSearchResult& result)
{
    if (!(B.NodeFlags & NF_GLOBAL_REGISTER_COVERED) || Problem.DefenceAnalysisActive || !HasNoCastlingOrEnPassantRights(B))
        return false;
    TGlobalSubregister* sub = GetOrLoadSubregister(B);
    if (!sub) return false;
    bool answered = false;
    if (ShouldProbeGlobalRegister(sub)) {
        const u16 v = IsMateByIndex(sub, B);
        const int allowance = S.AdditionalMovesAllowance;
        if (v != GlobalRegisterNoAnswer) {
            answered = true;
            result = v != 0 && v <= D ? SR_MATE : SR_NOMATE;
            if (v > D && S.DeepeningNesting != 0 && allowance != 0 && v <= D + 2 * allowance) {
                S.AdditionalMovesUsed = 1;
                result = SR_MATE;
            }
        }
    }
    ReleaseGlobalSubregister(sub);
    return answered;
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::ProbeTemporaryRegister(TSearchResult& result)
{
    // The depth condition first: it is the cheapest and turns away most nodes near the leaves.
    const int allowance = S.AdditionalMovesAllowance;
    if (D < 3 && !(S.DeepeningNesting != 0 && allowance >= 1)) return false;
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(B);
    if (!reg || !IsRegisterApplicable(B)) return false;
    i8 r;
    if (S.DeepeningNesting != 0 && allowance != 0)
        r = reg->FindWithinDepths(D, (u16)std::max(0, D + 2 * allowance), B, B.Heur, B.HeurParams);
    else
        r = reg->Find(D, B, B.Heur, B.HeurParams);
    if (r <= SR_NOANSWER || (r == SR_DOUBTFUL && B.Pass >= 2)) return false;
    // "Not inside a quicker-mate analysis" reads the ply stack's one nesting count, DeepeningNesting, which the
    // analyses and the deepening searches raise alike.
    if (Problem.DefenceAnalysisActive && S.DeepeningNesting == 0) {
        // During the analysis a register answer is taken only for a position whose cost the map knows: the
        // look-up credits that cost to the counters, as if the position had been searched again.
        const bool known = Mode == SM_SOLVE ? FindSolvedPositionInHeurMap(Problem, D, B, B.Heur, B.HeurParams)
                                            : LookupSolvedPositionInHeurMap(Problem, D, B, B.Heur, B.HeurParams);
        if (!known) return false;
    }
    if (r == SR_MATEWITHADDITIONALMOVES) {
        S.AdditionalMovesUsed = 1;
        r = SR_MATE;
    }
    if constexpr (LogMoves) {
        S.DoubtfulReason = r != 0 ? (u32)-1 : 0;
        LogNodeResultToMovesLog(B, r);
    }
    result = r;
    return true;
}

// False when the node is to leave with no mate.
template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::PassProgressPoint()
{
    if (TProgressCallback hook = ProgressCallback) {
        hook(&B, 0);
        S.LastProgressTick = GetTickCountMs();
    }
    // A line under a key move that is already recorded is decided: the thread stops itself and the
    // next poll ends the node.
    const TKeyMoveRing* ring = Problem.FoundKeyMoveBuffer;
    if (ring && ring->Count.load(std::memory_order_acquire) != 0 && IsMoveInShortList(ring, S.FirstMove))
        return StopOwnThread(B);
    return true;
}

template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::ClearHeuristic(u32 bit)
{
    B.Heur &= ~bit;
    B.HeurParams = ComputeHeurParams(B);
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::IsSeaSnakeReleasedByPawnCapture() const
{
    if (!B.Parent || !B.Parent->Parent || B.WhiteKingChecker >= 0) return false;
    const int field = B.Parent->LastMove.To;
    if (field > 63 || B.Parent->Parent->Fields[field] != BPAWN) return false;
    for (int sq = field + 8; sq < 56; sq += 8)
        if (B.Fields[sq] == BPAWN) return false;
    return HasFreeListedPawnNearFile(B, field);
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::BuildFirstBatch(TSearchResult& result)
{
    if (HandOverMode != 0) return false;
    const u32 heur = B.Heur;
    if (!(heur & SpecialListMask)) return BuildOrdinaryList(result);
    if (heur & SH_ZUGZWANGTRIANGLES) {
        Count = GetZugzwangTrianglesWhiteMoves(B, Moves);
        if (Count == 0) Count = GenerateFullWhiteMoveList(B, Moves);
        else ++Doubt;
    } else if (heur & SH_SEASNAKE) {
        if (IsSeaSnakeReleasedByPawnCapture()) {
            ClearHeuristic(SH_SEASNAKE);
            return BuildOrdinaryList(result);
        }
        TMove scratch[WhiteMoveListCapacity];
        const TSeaSnakeMoves snake = GenerateSeaSnakeWhiteMoves(B, scratch, Moves);
        if (snake.MateFound) {
            result = SR_MATE;
            return true;
        }
        Count = snake.Count;
        // The generator broke off on a stop or a skip that calls this thread back: the poll of the move loop
        // answers it, here even when the broken-off list is empty and the loop would not run.
        if (snake.Left) {
            int first = 0;
            const int poll = PollSolveStateBetweenMoves(B, true, false, Moves, Count, first);
            if (poll != PollGoOn) {
                result = (TSearchResult)poll;
                return true;
            }
        }
        if (D + 2 == B.RootPliesLeft && !Problem.EarlierListedFirstMoves.empty() && !Problem.ListedFirstMoves.empty())
            Count = PrependEarlierListedMoves(B, Moves, Count, Problem.EarlierListedFirstMoves);
        ++Doubt;
    } else if (heur & SH_ZUGZWANG) {
        Count = EvaluateProblemMoveRecords(B, Moves);
        if (Count == 0 && D <= 13) {
            Count = GenerateFullWhiteMoveList(B, Moves);
            ClearHeuristic(SH_ZUGZWANG);
        } else {
            ++Doubt;
        }
    } else if (heur & SH_KEYWHITEFIGURE) {
        ++Doubt;
        if (D <= 7 || FindPinByKeyWhiteFigure(B).Square == 255) return BuildOrdinaryList(result);
        Count = GenerateWhiteMovesForcingReturn(B, Moves);
    } else {
        if (B.OneColourMode() != 0) ++Doubt;
        return BuildOrdinaryList(result);
    }
    PreparedCount = Count;
    return false;
}

// Deep nodes score and sort the whole list; shallow ones take White's figures one at a time, so that
// an early mate saves generating the rest.
template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::BuildOrdinaryList(TSearchResult& result)
{
    const bool keepIncremental = (B.Heur & IncrementalListMask) != 0;
    bool checksFirst;
    bool full;
    if (D < 9) {
        checksFirst = D == 7 && B.WhiteQueens >= 3;
        full = checksFirst && !keepIncremental;
    } else {
        checksFirst = D < 11 ||
                      (D < 13 && !(B.NodeFlags & NF_EARLY_SPLIT) && B.WhiteRooks + B.WhiteQueens + B.BlackBishops < 4) ||
                      ((B.NodeFlags & NodeFlagPrepared) && D == 13);
        full = !checksFirst || !keepIncremental;
    }
    if (!full) {
        Incremental = true;
        Cursor = 0;
        Count = 0;
        MoreBatches = GenerateNextWhiteFigureMoves(B, Moves, Count, Cursor);
        PreparedCount = Count;
        return false;
    }
    Count = GenerateFullWhiteMoveList(B, Moves);
    if (!(B.Heur & SH_USEBLOCKBLACKPAWNSLEVEL)) {
        i32 proved = 0;
        Count = PrepareWhiteMoveList(B, Count, Moves, &proved, &SchedulerHint, checksFirst, &UnblockRetry);
        if (proved != 0) {
            result = SR_MATE;
            return true;
        }
    }
    if (!checksFirst && MatchesZugzwangTrianglePosition(B)) MoveZugzwangTriangleMovesToFront(B, Count, Moves);
    PreparedCount = Count;
    return false;
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::GenerateNextBatch()
{
    if (!Incremental || !MoreBatches) return false;
    Count = 0;
    MoreBatches = GenerateNextWhiteFigureMoves(B, Moves, Count, Cursor);
    return MoreBatches;
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::SplitOverThreads(TSearchResult& result)
{
    if ((B.RootPliesLeft - D) / 2 > Problem.MultithreadingLevels - 1) return false;
    // What keeps the node from splitting, as the node's own rule lists it: a deepening or quicker-mate analysis
    // running (DeepeningNesting), the depth-limited mate-probe deepening running (MateProbeNesting), the
    // blocked-pawns re-search (BlockBlackPawnsPly), and a defender reply filter running. The filters mark
    // themselves with two fields, the byte ReplyFilterRunning and the filter's board ReplyFilterBoard, which is
    // set with the byte but not cleared after it; the byte alone tells whether a filter runs, so it is tested.
    if (S.DeepeningNesting != 0 || S.MateProbeNesting != 0 || D == B.RootPliesLeft || HandOverMode != 0 || Count <= 1 ||
        (Incremental && MoreBatches))
        return false;
    if ((u16)S.BlockBlackPawnsPly != 65535 || (B.Heur & SH_ZUGZWANGTRIANGLES) || S.ReplyFilterRunning ||
        Problem.DefenceAnalysisActive || Problem.ContinuationAnalysisActive)
        return false;
    if (D < 11 || (D < 13 && !(B.NodeFlags & NF_EARLY_SPLIT))) return false;
    const TSearchResult r = LaunchFindMateMultithreadingLevel<Mode, LogMoves>(B, Count, Moves, UseTemporaryRegister);
    if (r == SR_THREADSNOTRUN) return false;
    if (r == SR_REPETITION) S.PerPlyWord[D] = S.PerPlyWord[D - 1];
    result = r;
    return true;
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::IsKingRecedingMove(const TMove& m) const
{
    if (m.From != B.WhiteKingSquare() || B.Fields[m.To] != EMPTY) return false;
    const int blackKing = B.BlackKingSquare();
    return KingDistance(m.To, blackKing) > KingDistance(m.From, blackKing);
}

template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::RaiseBoundFromChildPly()
{
    S.PerPlyWord[D] = std::max(S.PerPlyWord[D], S.PerPlyWord[D - 1]);
}

// The steps before a child is searched: the poll, the moves a heuristic skips, making the move, the
// repetition and the move-level heuristic tests. Ready leaves the child in the node's child slot.
template <int Mode, bool LogMoves>
typename TFindMateNode<Mode, LogMoves>::TChildStep TFindMateNode<Mode, LogMoves>::PrepareChild(int& i, bool reorder,
                                                                                              TSearchResult& result)
{
    const int poll = PollSolveStateBetweenMoves(B, true, reorder, Moves, Count, i);
    if (poll != PollGoOn) {
        result = (TSearchResult)poll;
        return TChildStep::Decided;
    }
    if ((B.Heur & SH_DONTRECEDEBLACKKING) && B.Pass == 1 && IsKingRecedingMove(Moves[i])) {
        ++Doubt;
        return TChildStep::Skipped;
    }
    TChessboard& child = *B.PlyStack->ChildSlot(D);
    child = B;
    child.Parent = &B;
    if (!child.MakeWhiteMove(&Moves[i])) return TChildStep::Skipped;
    if constexpr (LogMoves) LogMoveToMovesLog(child, Moves[i], 1);
    u16 earlier = 0;
    if (IsRepetitionOfEarlierPosition(child, D, earlier, RepetitionCandidates)) {
        ++Repetitions;
        ++S.RepetitionCuts;
        S.PerPlyWord[D] = std::max(S.PerPlyWord[D], earlier);
        if constexpr (LogMoves) LogNodeResultToMovesLog(child, SR_REPETITION);
        return TChildStep::Skipped;
    }
    u32 reason = 0;
    if (!PassesMoveLevelHeuristicTests(B, child, &reason)) {
        ++Doubt;
        if constexpr (LogMoves) {
            S.DoubtfulReason = reason;
            LogNodeResultToMovesLog(child, SR_DOUBTFUL);
        }
        return TChildStep::Skipped;
    }
    S.MoveIndex[D] = S.ReplyIndex[D] = (u8)i;
    return TChildStep::Ready;
}

template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::CountChildResult(TSearchResult r)
{
    if (r == SR_DOUBTFUL) {
        ++Doubt;
    } else if (r <= SR_REPETITION) {
        RaiseBoundFromChildPly();
        ++Repetitions;
    }
}

// True when the node is decided (result set).
template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::SearchBatch(TSearchResult& result)
{
    TPublishedMoveList published(S, D);
    published.Publish(Moves, Count);
    if (ShouldUseScheduler()) return SearchBatchWithScheduler(result);
    for (int i = 0; i < Count; ++i) {
        if constexpr (Mode == SM_DEFENCE) Problem.MoveStampsB[D / 2] = Problem.DefenceNodeCounter.load();
        const TChildStep step = PrepareChild(i, true, result);
        if (step == TChildStep::Decided) return true;
        if (step == TChildStep::Skipped) continue;
        TChessboard& child = *B.PlyStack->ChildSlot(D);
        if (TakeChildResult(child, i, SearchChild(child), result)) return true;
    }
    return false;
}

// What the search of move i gave: true when it mates (the node is decided, result set); otherwise it is counted.
template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::TakeChildResult(TChessboard& child, int i, TSearchResult r, TSearchResult& result)
{
    if (r > 0) {
        if constexpr (LogMoves) LogNodeResultToMovesLog(child, SR_MATE);
        result = RecordMate(Moves[i]);
        return true;
    }
    CountChildResult(r);
    return false;
}

// The scheduler works on the levels just below the multithreading levels, with or without the moves log (a
// logging node's workers write into its log): from 17 plies on, or 15 and 16 when the move preparation left the
// node's flag 0x2 clear; outside a deepening; while the problem's king-walk flag (the scheduler's veto) is clear,
// no queen target field is set, and under SH_SINGLEQUEENMATE only in safe mode.
template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::ShouldUseScheduler() const
{
    // The analysis modes search every move on their own thread.
    if (Mode != SM_SOLVE) return false;
    const int levels = Problem.SchedulerLevels;
    if (levels == 0) return false;
    if (!(D >= 17 || ((D == 15 || D == 16) && !(B.NodeFlags & NodeFlagPrepared)))) return false;
    const int d = B.RootPliesLeft - D;
    const int m = Problem.MultithreadingLevels;
    if (!(d <= (m + levels) * 2 - 2 || (Problem.CustomScheduler && SchedulerHint > 1)) || d <= m * 2 - 2) return false;
    // No scheduler inside a quicker-mate analysis. The analysis's own count is the ply stack's quicker-mate
    // nesting count, here DeepeningNesting: the analysis raises it while it runs, and the analysis's own
    // definition of the count has the deepening searches (DeepeningSearch, SingleDepthSearch) raise it the same
    // way. There is no count that the analysis alone raises, so the node refuses the scheduler inside a
    // deepening search as well: that is what the count the rule names says.
    if (S.DeepeningNesting != 0 || Problem.KingWalk.load(std::memory_order_acquire) || S.TargetField >= 0) return false;
    return !(B.Heur & SH_SINGLEQUEENMATE) || SafeMode;
}

// Null with `stopped` set when the thread is to leave (a stop, its stop level, its own stop); null with `stopped`
// clear when the node searches its moves itself (the thread holds as many schedulers as it may).
template <int Mode, bool LogMoves>
TScheduler* TFindMateNode<Mode, LogMoves>::CreateScheduler(bool& stopped)
{
    stopped = false;
    TSearchState& state = B.PlyStack->SearchState;
    const int d = B.RootPliesLeft - D;
    const int m = Problem.MultithreadingLevels, levels = Problem.SchedulerLevels;
    TScheduler* parent = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.Lock);
        if (IsThreadStopped(B)) {
            stopped = true;
            return nullptr;
        }
        if (state.LevelEntries.size() >= MaxSchedulersPerThread) return nullptr;
        // A second scheduler under the same plies would take the first one's entry in the map, and its shut-down
        // would erase that entry while the first one still runs: the first one's workers could no longer be
        // paused or stopped through the map, nor found as the parent of the schedulers below them.
        if (state.LevelEntries.count(D)) return nullptr;
        // The parent: the scheduler registered two plies below, when there is one; none on the first scheduler
        // level; otherwise the scheduler of the nearest enclosing level.
        const auto below = state.LevelEntries.find((u16)(D - 2));
        if (below != state.LevelEntries.end()) parent = reinterpret_cast<TScheduler*>(below->second);
        else if (d != m * 2) parent = reinterpret_cast<TScheduler*>(state.FindByRootPly(D));
    }
    TScheduler* scheduler;
    try {
        if (d > (m + levels) * 2 - 2 && SchedulerHint > 1)
            scheduler = new TScheduler(B, parent, SchedulerHint, LogMoves, SchedulerHint);
        else
            scheduler = new TScheduler(B, parent, SchedulerHint, LogMoves);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    try {
        std::lock_guard<std::mutex> guard(state.Lock);
        state.LevelEntries[D] = reinterpret_cast<u64>(scheduler);
    } catch (const std::bad_alloc&) {
        delete scheduler;
        return nullptr;
    }
    return scheduler;
}

// Searches move i of the list on the node's own thread (a worker that could not start or that failed).
// `prepared`: the child slot holds move i as PrepareChild made it. Otherwise the move is made again and
// its move-level heuristic tests run again, as they ran when the move was prepared: the child is searched
// with the heuristics those tests left it (a test may take a heuristic off the child), never with the
// node's own.
template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::SearchOwnMove(int i, TSearchResult& result, bool prepared)
{
    TChessboard& child = *B.PlyStack->ChildSlot(D);
    if (!prepared) {
        child = B;
        child.Parent = &B;
        if (!child.MakeWhiteMove(&Moves[i])) return false;
        if (!PassesMoveLevelHeuristicTests(B, child, nullptr)) {
            ++Doubt;
            return false;
        }
    }
    S.MoveIndex[D] = S.ReplyIndex[D] = (u8)i;
    const TSearchResult r = SearchChild(child);
    if (r > 0) {
        if constexpr (LogMoves) LogNodeResultToMovesLog(child, SR_MATE);
        result = RecordMate(Moves[i]);
        return true;
    }
    CountChildResult(r);
    return false;
}

// True when the node is decided (result set). A worker that failed proves nothing: its move goes to the
// list that the node searches itself. `collecting`: the result of a slot that the scheduler named; otherwise the
// result of the move just started, taken as the node's own search of that move would be.
template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::TakeSlotResult(TScheduler& scheduler, u8 slot, u8 r, bool collecting,
                                                   std::vector<int>& ownMoves, TSearchResult& result)
{
    if (r == SchedulerResultPending) {
        // A wait that gave "pending" decides nothing of its own; a mate that a worker proved meanwhile decides
        // the node: the move at the mating slot mates.
        const u8 mating = scheduler.MatingSlot();
        if (!collecting || mating == 0) return false;
        LogWorkerMate(mating - 1);
        result = RecordMate(Moves[mating - 1]);
        return true;
    }
    if (scheduler.SlotStoppedItself(slot)) {
        // The worker stopped itself: its line is decided elsewhere, and its "no mate" was given without its
        // moves searched to the end. Taken as the move's answer, it would count the move as refuted by a
        // search that never ran (in an exact pass, a key lost); the line is the node's line too, so the node
        // leaves as its worker did, and a stopped search is no verdict.
        StopOwnThread(B);
        result = SR_NOMATE;
        return true;
    }
    if (scheduler.SlotFailed(slot)) {
        ownMoves.push_back(slot);
        return false;
    }
    const TSearchResult value = (TSearchResult)r;
    // A slot collected while a worker's mate is recorded: the recorded move mates, unless this slot's own
    // worker is the one that mated.
    if (const u8 mating = scheduler.MatingSlot(); collecting && mating != 0 && value != SR_MATE) {
        LogWorkerMate(mating - 1);
        result = RecordMate(Moves[mating - 1]);
        return true;
    }
    if (value == SR_MATE) {
        LogWorkerMate(slot);
        result = RecordMate(Moves[slot]);
        return true;
    }
    if (value == SR_DOUBTFUL) {
        ++Doubt;
    } else if (value <= SR_REPETITION) {
        // As after a child searched here: the child's ply takes the worker's bound, and the node's ply is
        // raised from the child's.
        S.PerPlyWord[D - 1] = std::max(S.PerPlyWord[D - 1], scheduler.SlotRepetitionValue(slot));
        S.PerPlyWord[D] = std::max(S.PerPlyWord[D], S.PerPlyWord[D - 1]);
        ++Repetitions;
    }
    return false;
}

// The moves log's mate line of a move a worker proved, as for a move the node searched itself: the child of
// that move is made again in the node's child slot (the node is decided, nothing else uses the slot now).
template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::LogWorkerMate(int move)
{
    if constexpr (LogMoves) {
        TChessboard& child = *B.PlyStack->ChildSlot(D);
        child = B;
        child.Parent = &B;
        TMove m = Moves[move];
        if (child.MakeWhiteMove(&m)) LogNodeResultToMovesLog(child, SR_MATE);
    } else {
        (void)move;
    }
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::SearchBatchWithScheduler(TSearchResult& result)
{
    // A worker held or stopped by a scheduler above, or a thread that the user paused, does not start
    // workers of its own until it may go on; a stop for the thread (the thread's own stop among them: it
    // stands for a stop aimed at this thread alone), or a skip of a move above this node, leaves the node.
    for (;;) {
        const u8 level = LoadStopLevel(S);
        if (level >= 2) {
            result = SR_NOMATE;
            return true;
        }
        TSolveState& st = Problem.SolveState;
        const u8 state = st.Addresses(ContextNumberOf(S)) ? st.GetState() : (u8)SS_RUN;
        if (state >= SS_STOP || S.OwnStop) {
            result = SR_NOMATE;
            return true;
        }
        if (state == SS_SKIPMOVE) {
            // This wait leaves every skip below the node with no mate, one ply below the Black node at the skip
            // depth as well: the mate that the poll between moves gives there (the Black node taking its reply
            // as done) is that poll's own answer, not this wait's. The cut is counted, so the answer is no
            // verdict: no node above stores it, and the first move it lies under stays open.
            const u16 skipDepth = st.SkipDepth.load(std::memory_order_acquire);
            if (D < skipDepth) {
                CountSkipCut(st, S);
                result = SR_NOMATE;
                return true;
            }
            // A skip aimed at this node or above it does not hold the node: only this thread's nodes can serve
            // a skip aimed at it, and none of them polls while this one waits, so waiting on it would hang the
            // thread until a stop came. The move loop meets it at its first poll.
        }
        if (level == 0 && state != SS_PAUSE) break;
        SleepMilliseconds(10);
    }
    bool stopped = false;
    TScheduler* created = CreateScheduler(stopped);
    if (stopped) {
        result = SR_NOMATE;
        return true;
    }
    if (!created) {
        // The thread searches the list as any node does.
        for (int i = 0; i < Count; ++i) {
            const TChildStep step = PrepareChild(i, true, result);
            if (step == TChildStep::Decided) return true;
            if (step == TChildStep::Skipped) continue;
            if (SearchOwnMove(i, result, true)) return true;
        }
        return false;
    }
    // Every path out of the node stops and joins the workers before the boards they read can change.
    std::unique_ptr<TScheduler> scheduler(created);
    std::vector<int> ownMoves;
    const auto leave = [&] {
        result = SR_NOMATE;
        return true;
    };
    u8 lastWait = 0;
    // `collecting`: a slot that PickSlotToRun named; otherwise the move just started.
    const auto waitOn = [&](u8 slot, bool stopTest, bool collecting) -> int {
        const u8 r = lastWait = scheduler->WaitForWorkerResult(slot);
        // The node's own stop test: its stop level, its thread's own stop, or a stop the solve state aims at
        // its thread.
        if (stopTest && IsThreadStopped(B)) return -1;
        return TakeSlotResult(*scheduler, slot, r, collecting, ownMoves, result) ? 1 : 0;
    };
    bool startFailed = false;
    const int scheduled = std::min<int>(Count, SchedulerSlotCount);
    for (int i = 0; i < Count; ++i) {
        // The poll before each move serves a skip without putting the previous move off in the list: move j
        // runs in the scheduler's slot j, so a move swapped with its neighbour or sent to the end would hand
        // the slot of a running worker another move, and its verdict would be filed under the wrong move (a
        // false key, or a lost one). The scheduler puts off a skipped move through its own skip rule.
        const TChildStep step = PrepareChild(i, false, result);
        if (step == TChildStep::Decided) return true;
        if (step == TChildStep::Skipped) continue;
        // Moves beyond the scheduler's slots are the node's own search: a worker for one would be started
        // in a slot that does not exist.
        if (i >= scheduled) {
            if (SearchOwnMove(i, result, true)) return true;
            continue;
        }
        // The panel's second index at this ply: the scheduler's lowest free slot (i when there is none).
        const int freeSlot = scheduler->FindFreeSlot();
        S.ReplyIndex[D] = (u8)(freeSlot >= 0 ? freeSlot : i);
        TChessboard& child = *B.PlyStack->ChildSlot(D);
        bool started = scheduler->StartWorker(child, (u8)i, (u8)scheduled);
        // StartWorker also refuses a child that does not lie in the snapshot its worker copies (the second
        // snapshot block in use); the retries and their clean-ups run for that refusal too, as the node cannot
        // tell it from a full register.
        for (int retry = 0; !started && retry < 3; ++retry) {
            if (scheduler->ShouldStop()) return leave();
            // The soft clean-up of the problem's register before each retry: it frees memory only when the
            // register is filling up, and the workers share the problem's register. The flag is the value the
            // node's retry rule gives (1), which that rule calls the hard form in the opposite sense of the
            // clean-up's own words; the value, on which both agree, is kept.
            if (B.Problem && B.Problem->TemporaryRegister) EmptySomeDataWhenRegisterFull(*B.Problem->TemporaryRegister, 1);
            started = scheduler->StartWorker(child, (u8)i, (u8)scheduled);
        }
        if (!started) {
            if (scheduler->ShouldStop()) return leave();
            if (scheduler->LiveCount() == 0 && scheduler->FindFirstLiveSlot() < 0) {
                if (SearchOwnMove(i, result, true)) return true;
                continue;
            }
            // Room comes back as the live workers end: wait for them, then try this move again.
            startFailed = true;
            scheduler->DisableSwitching();
            for (u16 slot; (slot = scheduler->PickSlotToRun(false)) != NoSlotToRun;) {
                const int w = waitOn((u8)slot, true, true);
                if (w < 0) return leave();
                if (w > 0) return true;
            }
            --i;
            continue;
        }
        // The move just started: its result is taken as the node's own search of it would be, without a stop
        // test of its own (a stop ends the node at the poll before the next move, or in the collecting below).
        const int w = waitOn((u8)i, false, false);
        if (w < 0) return leave();
        if (w > 0) return true;
        if (i == 0 && Problem.KingWalk.load(std::memory_order_acquire)) {
            // The first move's worker found White's king walk to Black's king: the node waits for that
            // worker to end and searches its other moves itself.
            while (lastWait == SchedulerResultPending) {
                const int r = waitOn(0, true, false);
                if (r < 0) return leave();
                if (r > 0) return true;
            }
            scheduler->ShutDown();
            for (const int j : ownMoves) {
                if (IsThreadStopped(B)) return leave();
                if (SearchOwnMove(j, result, false)) return true;
            }
            for (int j = 1; j < Count; ++j) {
                const TChildStep next = PrepareChild(j, true, result);
                if (next == TChildStep::Decided) return true;
                if (next == TChildStep::Skipped) continue;
                if (SearchOwnMove(j, result, true)) return true;
            }
            return false;
        }
        if (lastWait == SchedulerResultPending) {
            const bool allow = i != scheduled - 1 && !startFailed;
            for (u16 slot; (slot = scheduler->PickSlotToRun(allow)) != NoSlotToRun;) {
                const int r = waitOn((u8)slot, true, true);
                if (r < 0) return leave();
                if (r > 0) return true;
            }
        }
    }
    for (u16 slot; (slot = scheduler->PickSlotToRun(false)) != NoSlotToRun;) {
        // A scheduler stopped from above only collects what its stopped workers leave: one wait, then the node
        // leaves. A thread stopped through its stop level alone (the single-solution solve's stop of its other
        // workers once one has a key, a launcher's stop of its workers once one mates) has not stopped this
        // scheduler's workers; draining them all would wait out their whole searches, quantum by quantum, and the
        // stop would land minutes later. The node's shut-down stops them at once.
        // A mate a worker proved stands also while the node stops: the worker's search ran to its end. Thrown
        // away under the stop, it would be lost where it decides: when this node was the last one the Black
        // node above needed, that node and the first move above it are proved, and under a stop for all
        // threads (which ends the solve) the solve worker, which keeps a stopped move's answer only when it is
        // a mate, would report no key for that first move.
        const bool stopping = scheduler->ShouldStop();
        const int r = waitOn((u8)slot, false, true);
        if (r > 0) return true;
        if (stopping) return leave();
    }
    scheduler->ShutDown();
    for (const int i : ownMoves) {
        if (IsThreadStopped(B)) return leave();
        if (SearchOwnMove(i, result, false)) return true;
    }
    return false;
}

template <int Mode, bool LogMoves>
TSearchResult TFindMateNode<Mode, LogMoves>::SearchChild(TChessboard& child)
{
    if (D >= 17 && B.RootPliesLeft - D <= 9 && !((B.Heur & SH_KEEPKINGONTHEEDGE) && S.KeepKingOnTheEdgeStrict) &&
        child.BlackKingEdgeDistance() == 0 && IsBlackKingDrivenToEdgeAfterWhiteMove(child)) {
        if constexpr (Mode == SM_SOLVE) return SearchDefenderRepliesWithEdgeRetry<LogMoves>(child);
        else return RunDefenderRepliesWithKeepKingOnTheEdge<Mode, LogMoves>(child);
    }
    return SearchDefenderRepliesWithParentLine<Mode, LogMoves>(child, &LineAboveNode);
}

// A node with fewer than 4 plies counts itself; in mode 2 it is a node of the defence analysis too.
template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::CountSmallNode()
{
    Problem.NodeCounter.fetch_add(1, std::memory_order_relaxed);
    ++ThreadNodeTally;
    if constexpr (Mode == SM_DEFENCE) {
        Problem.DefenceNodeCounter.fetch_add(1, std::memory_order_relaxed);
    }
}

// Mode 2, on a mate: the nodes counted from the entry snapshot to the start of the mating move (the moves
// that did not mate) leave the defence node counter; the mating move's own subtree stays, so the counter
// keeps only the proof, whatever order the moves were tried in. The counter is read and then stored: the
// analysis never splits its nodes over threads, so nothing else counts defence nodes meanwhile.
template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::TakeBackRefutedMoves()
{
    if constexpr (Mode == SM_DEFENCE) {
        const u64 entry = Problem.MoveStampsA[D / 2];
        const u64 move = Problem.MoveStampsB[D / 2];
        const u64 present = Problem.DefenceNodeCounter.load();
        // Never below zero: a wrapped counter would read as an enormous count.
        Problem.DefenceNodeCounter.store(present + entry >= move ? present + entry - move : 0);
    }
}

// The analysis modes record what each stored result cost, in defence nodes, in the heuristic-position map.
template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::RecordInHeuristicPositions(u32 heur, u32 heurParams)
{
    if constexpr (Mode != SM_SOLVE) {
        // The cost is what the defence node counter advanced by since the node's entry, whatever counted it
        // (the node's own subtree, the counts a map look-up credited, a level search below). A counter that
        // stands below the entry stamp (never in a running analysis) would wrap round to an enormous cost
        // that every later look-up credits: it costs nothing then, and a cost of nothing records nothing.
        const u64 now = Problem.DefenceNodeCounter.load();
        InsertHeuristicPosition(Problem, D, B, heur, heurParams, now > EntryStamp ? now - EntryStamp : 0);
    }
}

template <int Mode, bool LogMoves>
TSearchResult TFindMateNode<Mode, LogMoves>::RecordMate(const TMove& m)
{
    TakeBackRefutedMoves();
    if (B.Heur & SH_ZUGZWANGTRIANGLES) S.ZugzwangTriangleMatingMove = m;
    // Read by the Black node above, which clears it before each promotion reply of its own.
    if (B.LastMove.PromotionType() != 0) S.PromotionCaptureFlag = m.To == B.LastMove.To ? 1 : 0;
    if (IsStorable()) {
        if (TemporaryRegisterOf(B)->MakeRoomForEntry()) {
            const u16 plies = S.AdditionalMovesUsed ? (u16)(D + 2 * std::max<int>(0, S.AdditionalMovesAllowance)) : D;
            TemporaryRegisterOf(B)->InsertEntry(plies, B, true);
        }
        RecordInHeuristicPositions(0, 0);
    }
    if (RegisterFree) S.LastMatingMove = m;
    return SR_MATE;
}

template <int Mode, bool LogMoves>
bool TFindMateNode<Mode, LogMoves>::IsStorable() const
{
    // Whether the register has room (a capacity of 0 gives it none) is the store's own question: the table
    // refuses the entry and so do the sub-registers, while the analysis' map still records the position.
    if (!TemporaryRegisterOf(B)) return false;
    if (D < 3 || S.RegisterStoreVeto || IsThreadCalledBack(B)) return false;
    // A line below this node was cut short by a skip request: the answer is no verdict on the position.
    if (Problem.SolveState.SkipCuts.load(std::memory_order_relaxed) != EntrySkipCuts) return false;
    return IsRegisterApplicable(B);
}

// recordInMap false: the register gets the result but the analysis' map does not, so the analysis searches
// the position again the next time it meets it.
template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::StoreNoMate(bool recordInMap)
{
    if (!IsStorable()) return;
    if (TemporaryRegisterOf(B)->MakeRoomForEntry()) TemporaryRegisterOf(B)->InsertEntry(D, B, false);
    if (recordInMap) RecordInHeuristicPositions(0, 0);
}

template <int Mode, bool LogMoves>
void TFindMateNode<Mode, LogMoves>::StoreDoubtful()
{
    if (!IsStorable()) return;
    TemporaryRegisterOf(B)->Add(D, B, B.Heur, B.HeurParams);
    RecordInHeuristicPositions(B.Heur, B.HeurParams);
}

template <int Mode, bool LogMoves>
TSearchResult TFindMateNode<Mode, LogMoves>::FinishNode(bool& retry)
{
    retry = false;
    if (IsThreadCalledBack(B)) return SR_NOMATE;
    const TSearchResult result = SafeMode ? FinishSafeMode() : FinishQuickMode();
    if (!SafeMode && UnblockRetry && (B.Heur & SH_DONTLETFIGUREUNBLOCK)) {
        UnblockRetry = 0;
        ClearHeuristic(SH_DONTLETFIGUREUNBLOCK);
        retry = true;
        return result;
    }
    if constexpr (LogMoves) LogNodeResultToMovesLog(B, result);
    return result;
}

// Safe mode stores nothing while a repetition reaches above the node, and never calls a node under
// special heuristics refuted.
template <int Mode, bool LogMoves>
TSearchResult TFindMateNode<Mode, LogMoves>::FinishSafeMode()
{
    const u16 bound = S.PerPlyWord[D];
    if (bound > D) {
        RaiseBoundFromChildPly();
        return SR_REPETITION;
    }
    if (Doubt == 0 && bound == 0) {
        if (HandOverMode < 2) StoreNoMate();
        return SR_NOMATE;
    }
    if (HandOverMode < 2) {
        // A no-mate that rests on a repetition inside the node's own tree is not recorded in the map.
        if (B.Heur != 0) StoreDoubtful();
        else if (Doubt == 0) StoreNoMate(false);
    }
    return Doubt == 0 && B.Heur == 0 ? SR_NOMATE : SR_DOUBTFUL;
}

// A refutation resting on a repetition of a position above the node holds for this line only: such a node
// stores no fact (the register's facts must hold for the position, whatever line reaches it). Its doubtful
// answer goes to the sub-register of its heuristics as always: an entry there is never read as a verdict.
template <int Mode, bool LogMoves>
TSearchResult TFindMateNode<Mode, LogMoves>::FinishQuickMode()
{
    TSearchResult result = Doubt != 0 ? SR_DOUBTFUL : SR_NOMATE;
    if (Repetitions != 0) {
        if (B.Pass <= 1) ++Doubt;
        RaiseBoundFromChildPly();
        result = SR_REPETITION;
    }
    if (HandOverMode < 2) {
        if (Doubt != 0) StoreDoubtful();
        else if (S.PerPlyWord[D] <= D) StoreNoMate();
    }
    return result;
}

} // namespace

template <int Mode, bool LogMoves>
TSearchResult FindMate(TChessboard& board, bool useTemporaryRegister)
{
    // The last ply of ordinary solving, most nodes of a search: when neither register stage would look the
    // board up and no moves are handed over, the node is counted and answered by the mate-in-one test,
    // exactly as its Run does, without setting up the node.
    if constexpr (Mode == SM_SOLVE) {
        if (board.PliesLeft == 1 && IsPlainLastPly(board, useTemporaryRegister)) {
            board.Problem->NodeCounter.fetch_add(1, std::memory_order_relaxed);
            ++ThreadNodeTally;
            return board.HasWhiteMateInOne() ? SR_MATE : SR_NOMATE;
        }
    }
    TFindMateNode<Mode, LogMoves> node(board, useTemporaryRegister);
    return node.Run();
}

template <int Mode>
TSearchResult FindMateNoRegister(TChessboard& board, bool)
{
    TFindMateNode<Mode, false> node(board, true, true);
    return node.Run();
}

template TSearchResult FindMateNoRegister<SM_SOLVE>(TChessboard&, bool);
template TSearchResult FindMateNoRegister<SM_DEFENCEROOT>(TChessboard&, bool);
template TSearchResult FindMateNoRegister<SM_DEFENCE>(TChessboard&, bool);
template TSearchResult FindMate<SM_SOLVE, false>(TChessboard&, bool);
template TSearchResult FindMate<SM_SOLVE, true>(TChessboard&, bool);
template TSearchResult FindMate<SM_DEFENCEROOT, false>(TChessboard&, bool);
template TSearchResult FindMate<SM_DEFENCEROOT, true>(TChessboard&, bool);
template TSearchResult FindMate<SM_DEFENCE, false>(TChessboard&, bool);
template TSearchResult FindMate<SM_DEFENCE, true>(TChessboard&, bool);
