// SolveProblem: set-up of the root, the first-move preparation and the passes over White's first moves.
#include "search/shortsearches/RegisterProbe.h"
#include "search/driver/SolveProblem.h"

#include "search/quickermate/ProblemMoveRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/Options.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/BlockBlackPawnsReSearch.h"
#include "search/forcedmate/FindForcedMateDispatch.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/MoveLevelHeuristicTests.h"
#include "search/shortsearches/OneColourPlay.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/boardtests/SolveDriverHelpers.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/shortsearches/RestrictedMateProbes.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/boardfacts/MovesLog.h"
#include "search/searchstate/ProgressCallback.h"

namespace {

// Heuristics whose move-level test runs on each first move of the heuristic pass.
constexpr u32 MoveLevelTestMask = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL | SH_DONTLETFIGUREUNBLOCK |
                                  SH_DONTLETPROMOTEDQUEENMOVE | SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETPROMOTEDFIGUREMOVE;
static_assert(MoveLevelTestMask == 0x20808A6u);
constexpr u32 EdgeHeuristicsMask = SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED;

// Node-flag bit of a board whose first level is split early, and the mark of a key listed by an
// earlier solve that was already split over threads.
constexpr u8 KeyMoveSplitMark = 0x40;

// A paused driver looks again in steps of 10 ms, not 100 ms: a stop, skip or pause must land within 100 ms
// of its request, and a 100 ms sleep alone uses that up: a stop that came at the start of such a sleep would
// take hold only at its end, with the rest of the step before the pass ends on top, later than 100 ms. A
// resume that comes meanwhile takes hold at once too.
constexpr u32 PauseSleepMs = 10;
constexpr u8 FinalStage = 2;

u32 MoveAsU32(const TMove& m)
{
    u32 v;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

// What the handling of one first move tells the pass loop.
enum class TMoveOutcome { Next, EndPass, Return };

template <bool LogMoves>
class TSolveDriver {
public:
    TSolveDriver(TChessboard& board, u16 plies, TKeyMoveList* keyMoves, bool stopFinalPass, bool allowThreadRequest,
                 bool clearRegister, bool prepareOnly, bool notifyEnd)
        : B(board), P(*board.Problem), S(board.PlyStack->SearchState.Data), Plies(plies), Keys(keyMoves),
          StopFinalPassWithoutEdgeHeuristics(stopFinalPass), AllowThreadCountRequest(allowThreadRequest),
          ClearRegister(clearRegister), PrepareOnly(prepareOnly), NotifyEnd(notifyEnd)
    {
    }

    ~TSolveDriver()
    {
        // The logging driver owns the thread's moves log for the call, when its ply stack opened it. A handle
        // taken over from another stack (a scheduler worker's, of the node it works for) belongs to that stack,
        // whose search writes on into it: closed here, the node's later lines would go to a closed file.
        if constexpr (LogMoves) {
            if (S.MovesLogFile && S.MovesLogOwner == &B.PlyStack->SearchState) std::fclose(S.MovesLogFile);
            S.MovesLogFile = nullptr;
        }
    }

    i8 Run();

private:
    void SetUpSolve();
    void GenerateFirstMoves();
    bool PrepareFirstMoves(i8& result);
    bool TakeProvedMoves(u8 proved, i8& result);
    bool TryBlockedPawnsSearch(i8& result);
    bool TrySingleQueenMateLevelSearch(i8& result);
    void SetUpPasses();
    void ApplyOneColourSimplification();
    void UndoOneColourSimplification();
    bool RunPassPrologue();
    i8 RelaxHeuristics();
    void RunPass(bool& returned);
    bool PollBeforeMove(int& i);
    TMoveOutcome HandleMove(int i);
    TMoveOutcome RunFindForcedMatePass(int i);
    TMoveOutcome FoundKey(int i);
    bool IsCutShort(int i);
    TMoveOutcome ShortCutOutcome() const;
    void ReportVerdict(const TMove& move, i8 result) const;
    bool IsRefutedInPrePass(TChessboard& grandchild);
    bool PassesPrePass(TChessboard& child);
    void ReportKey(const TMove& m, const wchar_t* description);
    bool StopsOnKeyCount() const;
    void CallProgressHook();
    i8 CollectUndecidedMoves();
    i8 Finish(i8 result);
    void PlanProgressWithoutChoice();
    bool CountsProgress() const { return AtRoot && B.Pass >= 1; }

    TSolvePhase PassPhase() const;
    bool IsSingleSolution() const { return (P.SolvingMode & SMF_SINGLESOLUTION) != 0; }
    bool IsAllSolutions() const { return (P.SolvingMode & SMF_ALLSOLUTIONS) != 0; }
    u16 RootPly() const { return B.PliesLeft; }

    TChessboard& B;
    TProblemContext& P;
    TSearchStateData& S;
    const u16 Plies;
    TKeyMoveList* Keys;
    const bool StopFinalPassWithoutEdgeHeuristics;
    const bool AllowThreadCountRequest;
    const bool ClearRegister;
    const bool PrepareOnly;
    const bool NotifyEnd;

    bool AtRoot = false;
    TMove Moves[WhiteMoveListCapacity];
    i8 Results[WhiteMoveListCapacity];
    u8 Count = 0;
    u8 Doubtful = 0;
    i8 Found = SP_NO_KEY;
    i8 ReturnValue = SP_NO_KEY;
    bool OneColour = false;
    // The passes ended with moves still open because the final pass was not to run.
    bool FinalPassSkipped = false;
    // The passes over the first moves that the progress counts so far.
    u64 CountedPasses = 0;
    // The final pass left a move open because a skip request cut its search short.
    bool SkipLeftOpen = false;
    // The solve state's skip cuts when the search of the current first move began.
    u32 EntrySkipCuts = 0;
    // The stop ended the pass in the middle of a first move.
    bool StoppedInMove = false;
    TChessboard SavedRoot;
};

template <bool LogMoves>
i8 TSolveDriver<LogMoves>::Run()
{
    CheckStipulationPlies(Plies);
    SetUpSolve();
    if (AllowThreadCountRequest && Plies > 12 && (B.NodeFlags & NF_EARLY_SPLIT) && Keys && Keys->Size() > 3 &&
        !(Keys->Moves[0].Promotion & KeyMoveSplitMark))
        return SP_FOUR_THREADS_REQUESTED;
    GenerateFirstMoves();
    if (Plies >= 4 && AtRoot) {
        i8 result;
        if (PrepareFirstMoves(result)) return result;
    } else {
        PlanProgressWithoutChoice();
    }
    // The passes publish the first moves, which live in this driver.
    const TPublishedMoveList published(S, RootPly());
    SetUpPasses();
    bool furtherPass = false;
    while (B.Pass <= FinalStage) {
        // After a stop the prologues still run (the register's doubtful marks and the relaxation); each pass
        // then ends at its first move.
        if (!RunPassPrologue()) break;
        if (furtherPass && P.PassHook) P.PassHook(P);
        furtherPass = true;
        if (CountsProgress()) P.TakeInProgressPass(++CountedPasses, B.Pass == FinalStage);
        bool returned = false;
        {
            TSolvePhaseScope phase(&P, PassPhase());
            RunPass(returned);
        }
        if (returned) return Finish(ReturnValue);
        P.SolveState.ClearSkipRequest();
        ++B.Pass;
    }
    if (B.Pass > FinalStage) B.Pass = FinalStage;
    if (AtRoot && !P.SolveState.IsStopped()) P.CompleteProgress();
    const i8 result = CollectUndecidedMoves();
    if (NotifyEnd && P.SolutionFoundCallback)
        P.SolutionFoundCallback(Count ? MoveAsU32(Moves[0]) : 0, nullptr, (u32)P.Id, nullptr);
    return Finish(result);
}

// Without the final pass, a first move that the heuristic passes left open is neither a key nor refuted:
// it is reported as undecided, and "no key" becomes "undecided". Answered with 0, such a move (left
// unsearched by the skipped final pass, or cut short by a skip) would read as refuted, and the problem as
// having no solution though a key may be among those moves.
template <bool LogMoves>
i8 TSolveDriver<LogMoves>::CollectUndecidedMoves()
{
    if (Keys) Keys->Undecided.clear();
    if ((!FinalPassSkipped && !SkipLeftOpen) || P.SolveState.IsStopped()) return Found;
    bool any = false;
    for (int i = 0; i < Count; ++i) {
        if (Results[i] >= 0) continue;
        TChessboard& child = *B.PlyStack->ChildSlot(RootPly());
        child = B;
        child.Parent = &B;
        TMove move = Moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        any = true;
        if (Keys) Keys->Undecided.push_back(Moves[i]);
    }
    return any && Found == SP_NO_KEY ? (i8)SP_UNDECIDED : Found;
}

template <bool LogMoves>
i8 TSolveDriver<LogMoves>::Finish(i8 result)
{
    UndoOneColourSimplification();
    return result;
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::SetUpSolve()
{
    AtRoot = B.PliesLeft == B.RootPliesLeft;
    if (AtRoot) {
        if (!P.ContinuationAnalysisActive) {
            ResetSearchState(B.PlyStack->SearchState, true);
            // The islands of an earlier solve were found at its depth and under its heuristics. Emptied here
            // too, not only when the problem is prepared for a solve: the solve of a later position of a game
            // does not prepare the problem, and an island kept from the solve before would be read with its
            // walks to that solve's approach square and its map from that solve's path search (the key holds
            // the figures only), steering the king to a wrong square.
            P.IslandCache.Clear();
        }
        S.RootBoard = &B;
    }
    TAggregatedTemporaryChessboardRegister* reg = P.TemporaryRegister;
    if (reg && EngineSettings.ClearRegisterOnStartSolving && ClearRegister) reg->Clear(0, false);
    const u16 startPlies = P.StartBoard ? P.StartBoard->RootPliesLeft : B.RootPliesLeft;
    if (reg) reg->SetBucketCount(ChooseRegisterBucketCount(startPlies), true);

    P.ClearFoundKeyMoves();
    B.PliesLeft = Plies;
    // At the search root both ply counts are the same by definition: a root board left with the plies of
    // another stipulation would measure every distance from the root wrong (the moves-log depth, the
    // repetition horizon, the first-move tests at root plies − 2).
    if (AtRoot) B.RootPliesLeft = Plies;
    B.Pass = 1;
    // A stop that arrived before the driver runs is kept: only pause and skip go back to run (written over,
    // the stop would be lost and the stopped solve would search on). The target is written back as it was
    // read: while the state is run no request reads it, and every request writes its own target with its
    // state.
    P.SolveState.SetIfNotStopped(SS_RUN, P.SolveState.GetTarget());
    P.FinishedThreads = 0;
    // The king-walk mark is the node analysis's word for this solve: left from an earlier solve of the problem,
    // it would keep the node scheduler off for the whole of this one.
    if (AtRoot) P.KingWalk.store(0, std::memory_order_release);
    // The progress is the root's: a solve of a position below it (an analysis's sub-solve) counts nothing. The
    // continuation analysis keeps what it counts over its depths.
    if (AtRoot && !P.ContinuationAnalysisActive) P.ResetProgress();
    else if (AtRoot) P.ProgressUnitsDone.store(0);
    S.ContextNumber = 0;
    S.ThreadCap = 1;
    // The driver's own coverage rule: at least 11 plies, the filtered look-up, and a sub-register that reads
    // its data from disk covers only with 13 plies or more.
    ComputeRootGlobalRegisterCoverage(B);
}

// A root without the choice of heuristics (a short problem) plans the pass with the heuristics it has and
// the final pass; a relaxation of them adds its passes as they come. Only the choice plans the passes
// otherwise: a short problem would keep an expected pass count of 0, and its percentage, done / (0 x moves),
// would be a division by zero shown as the solve's progress.
template <bool LogMoves>
void TSolveDriver<LogMoves>::PlanProgressWithoutChoice()
{
    if (AtRoot && !P.ContinuationAnalysisActive) P.ProgressUnitTotal = (S.FinalPassFlag ? 1 : 0) + (B.Heur ? 1 : 0);
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::GenerateFirstMoves()
{
    // A mate in one is a checking move: with one ply, White's moves with castling from the checking-move
    // generator; the legality of each is settled when it is made.
    Count = Plies == 1 ? B.GenerateWhiteMovesWithCastling(Moves) : GenerateFullWhiteMoveList(B, Moves);
    // The list holds every pseudo-legal move; should a position ever give more than the driver keeps,
    // the illegal ones go first.
    if (Count > WhiteMoveListCapacity - 38) Count = KeepLegalWhiteMoves(B, Moves, Count);
}

// True when the solve ends here (result set).
template <bool LogMoves>
bool TSolveDriver<LogMoves>::PrepareFirstMoves(i8& result)
{
    u8 proved = 0;
    // A normal solve chooses the special heuristics here. A continuation analysis only prepares the moves, also
    // when the analysis applied no stored heuristics record: the driver's rule for an analysed position has no
    // choice in it, and this driver is where that rule lives. The analysed board keeps the heuristics it came
    // with (the stored record when one was applied, else its own: none on a position set up by hand, which
    // searches exactly), so that every depth of the analysis searches under the same set.
    if (!P.ContinuationAnalysisActive) {
        // SolvePosition also answers how many leading moves its look-ups proved mating (its out count, which
        // it carries over from the move preparation it may call). The rules disagree on whether a normal
        // solve takes those as keys: the driver's own steps take proved keys only from the continuation
        // analysis's preparation, and the driver's steps are followed here. The leading moves stay in the
        // list and the passes prove them as they prove every other move, so no key is lost; they are only
        // not reported, nor able to end the solve, before the first pass.
        i32 unusedProvedCount = 0;
        const i32 n = SolvePosition(B, Count, Moves, unusedProvedCount);
        Count = (u8)std::clamp<i32>(n, 0, Count);
        TRelaxationCounts relaxation;
        // The position's relaxation starts at step 0, its step times counted from now. The choice of heuristics
        // may have relaxed on its own trial boards, which share this ply stack: left standing, its count would
        // be read as steps these passes had taken (a count corrupted by another search), and the ladder would
        // pass over steps that never ran; its clock would charge the choice's time to the first relaxation.
        S.RelaxationStep = 0;
        P.RelaxClockResetTicks = ReadSolveClock(P);
        {
            TSolvePhaseScope phase(&P, TSolvePhase::Relaxation);
            FinishPassAndRelaxHeuristics(B, relaxation, false);
        }
        P.ProgressUnitTotal = (S.FinalPassFlag ? 1 : 0) + (B.Heur ? 1 : 0) + relaxation.Steps - relaxation.NegativeSteps;
    } else {
        i32 provedCount = 0;
        Count = PrepareWhiteMoveList(B, Count, Moves, &provedCount, nullptr, false, nullptr);
        proved = (u8)std::clamp<i32>(provedCount, 0, Count);
    }
    // A stop seen here goes on into the passes, which end at their first move, and the end is notified as
    // after any other solve; what the analysis proved stands.
    if (TakeProvedMoves(proved, result)) return true;
    if ((B.Heur & P.RequiredHeuristics) != P.RequiredHeuristics) {
        result = SP_REQUIRED_HEURISTICS_MISSING;
        return true;
    }
    if (PrepareOnly) {
        result = SP_PREPARED_ONLY;
        return true;
    }
    if (Keys && TrySingleQueenMateLevelSearch(result)) return true;
    const u8 flagged = CountFlaggedMoves(Count, Moves);
    if (Plies > 13 && flagged > 1 && AllowThreadCountRequest && !S.ThreadCountRequestBlocking && !P.ThreadCountRequested) {
        P.ThreadCountRequested = 1;
        result = (i8)-std::min<int>(flagged, 127);
        return true;
    }
    P.SolveStartTick = ReadSolveClock(P);
    if (MatchesZugzwangTrianglePosition(B)) MoveZugzwangTriangleMovesToFront(B, Count, Moves);
    S.PassHeur = B.Heur;
    ApplyInitialPassEdgeHeuristics(B);
    // The two slots that receive the blocked-pawns re-search's move start empty: its first move and no
    // block level (65535, as after the search-state reset; 0 would read as a level and shut the re-search off).
    S.LastMatingMove = TMove{0, 0, 0, 0};
    S.BlockBlackPawnsPly = -1;
    return TryBlockedPawnsSearch(result);
}

template <bool LogMoves>
bool TSolveDriver<LogMoves>::TakeProvedMoves(u8 proved, i8& result)
{
    if (proved == 0 || !Keys) return false;
    for (int i = 0; i < proved; ++i) {
        Keys->Add(Moves[i]);
        ReportVerdict(Moves[i], 1);
    }
    // A key is found: the driver's result says so when the solve ends (1, at least one key), also when the
    // solve goes on for more keys after these.
    Found = SP_KEY_FOUND;
    if (IsSingleSolution() || StopsOnKeyCount()) {
        result = SP_KEY_FOUND;
        return true;
    }
    if (P.SolutionFoundCallback) {
        for (const TMove& m : Keys->Moves) {
            char text[8];
            BoardMoveText(B, m, text);
            P.RecordFoundKeyMove(m);
            P.SolutionFoundCallback(MoveAsU32(m), text, (u32)P.Id, nullptr);
        }
    }
    Count = RemoveListedMoves(Count, Moves, *Keys);
    return false;
}

template <bool LogMoves>
bool TSolveDriver<LogMoves>::TryBlockedPawnsSearch(i8& result)
{
    if (Plies < 21 || !Keys) return false;
    TMove found{0, 0, 0, 0};
    TSolvePhaseScope phase(&P, TSolvePhase::BlockedPawns);
    if (!TrySearchWithBlockBlackPawnsLevel(B, &found)) return false;
    // The re-search leaves its first move in LastMatingMove; the triangle's mating move is written by every
    // node below under SH_ZUGZWANGTRIANGLES and may be a deep node's move.
    const TMove slot = S.LastMatingMove;
    const TMove key = slot.From != slot.To ? slot : found;
    Keys->Add(key);
    ReportVerdict(key, 1);
    // As for the proved keys above: the result says a key is found.
    Found = SP_KEY_FOUND;
    if (IsSingleSolution()) {
        result = SP_KEY_FOUND;
        return true;
    }
    // The key is marked found as one that a pass found, for the solving control that asked for the mark.
    if (P.KeyFoundRequest) P.KeyFoundMark = 1;
    ReportKey(key, P.Description.c_str());
    if (StopsOnKeyCount()) {
        result = SP_KEY_FOUND;
        return true;
    }
    Count = RemoveListedMoves(Count, Moves, *Keys);
    return false;
}

// Under SH_SINGLEQUEENMATE the level search may prove keys first. In single-solution mode such a key ends
// the solve. Otherwise the keys stay listed and the passes search every first move again, under the
// heuristics the level search leaves (SH_SINGLEQUEENMATE alone), so that every key is found and reported
// there. True when the solve ends here (result set).
template <bool LogMoves>
bool TSolveDriver<LogMoves>::TrySingleQueenMateLevelSearch(i8& result)
{
    const size_t before = Keys->Size();
    TSolvePhaseScope phase(&P, TSolvePhase::SingleQueen);
    if (!RunSingleQueenMateLevelSearch(B, *Keys) || Keys->Size() == before) return false;
    // The listed keys are proved: a solve that ends before the passes find them again (a stop) still
    // answers "key found", not "no key" with keys in its list.
    Found = SP_KEY_FOUND;
    if (IsSingleSolution()) {
        for (size_t i = before; i < Keys->Size(); ++i) ReportVerdict(Keys->Moves[i], 1);
        result = SP_KEY_FOUND;
        return true;
    }
    return false;
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::SetUpPasses()
{
    std::fill(Results, Results + WhiteMoveListCapacity, (i8)-1);
    Doubtful = Count;
    const u8 startStage = EngineSettings.ClearRegisterOnStartSolving && ClearRegister ? 1 : 0;
    SavedRoot = B;
    ApplyOneColourSimplification();
    if (ClearRegister && P.TemporaryRegister) {
        P.TemporaryRegister->Clear(0, false);
        const u16 startPlies = P.StartBoard ? P.StartBoard->RootPliesLeft : B.RootPliesLeft;
        P.TemporaryRegister->SetBucketCount(ChooseRegisterBucketCount(startPlies), true);
        P.InsertPositionIntoRegister(B);
    }
    PublishMoveList(S, RootPly(), Moves, Count);
    if (!P.ContinuationAnalysisActive) P.ProgressUnitScale = Count;
    B.Pass = startStage;
}

// Off the search root, a bishop ending with bishops of opposite colours may be solved on one colour
// only: the black bishop leaves the board until the final pass.
template <bool LogMoves>
void TSolveDriver<LogMoves>::ApplyOneColourSimplification()
{
    if (AtRoot || Plies <= 12 || !(B.Heur & SH_ONECOLORPLAYPOSSIBLE) || !B.FigureFieldsValid ||
        (B.ModeFlags & MF_ONE_COLOUR_MODE_MASK) != 0)
        return;
    if (B.WhiteQueens || B.WhiteRooks || B.BlackQueens || B.BlackRooks || B.BlackKnights || B.WhiteBishops != 1 ||
        B.BlackBishops != 1)
        return;
    int blackBishop = -1;
    for (int sq = 0; sq < 64; ++sq)
        if (B.Fields[sq] == BBISHOP) blackBishop = sq;
    const int whiteBishop = B.WhiteBishopFields[0] >= 0 ? B.WhiteBishopFields[0] : B.WhiteBishopFields[1];
    if (blackBishop < 0 || whiteBishop < 0) return;
    const int colour = SquareColour(whiteBishop);
    if (SquareColour(blackBishop) == colour) return;
    if (B.Heur & SH_DONTLETFIGUREUNBLOCK)
        for (const u8 watched : B.DontLetFigureUnblock)
            if (watched == blackBishop) return;
    if (!HasBlackBishopEnoughMoves(B, blackBishop) || !IsBlackBishopSeparableFromKing(B, blackBishop)) return;
    if (SquareColour(B.WhiteKingSquare()) != colour || !DoWhiteKnightsHaveFreeApproachToBlackKing(B) ||
        !ArePawnsFixedForOneColourPlay(B, colour))
        return;
    if (B.WhiteKnights) {
        for (const i8 knight : B.WhiteKnightFields)
            if (knight >= 0 && SquareColour(knight) != colour) return;
        if (!DoWhiteKnightsGuardFieldsNearBlackKing(B)) return;
    }
    B.ModeFlags = (u8)((B.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | (colour == 1 ? 1 : 2));
    B.HeurParams = ComputeHeurParams(B);
    B.Fields[blackBishop] = EMPTY;
    --B.BlackBishops;
    OneColour = true;
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::UndoOneColourSimplification()
{
    if (!OneColour) return;
    // Only what the simplification changed goes back: the squares (the bishop returns), Black's bishop
    // counter, the one-colour mode and the HeurParams computed from it. The copy was taken before the passes
    // began, with the pass stage at 1: put back whole in the final pass's prologue it would set the stage
    // back to the heuristic pass, which would then run again in place of the final pass.
    std::memcpy(B.Fields, SavedRoot.Fields, sizeof B.Fields);
    B.BlackBishops = SavedRoot.BlackBishops;
    B.ModeFlags = SavedRoot.ModeFlags;
    B.HeurParams = ComputeHeurParams(B);
    OneColour = false;
}

// False when the pass loop ends before this pass.
template <bool LogMoves>
bool TSolveDriver<LogMoves>::RunPassPrologue()
{
    TAggregatedTemporaryChessboardRegister* reg = P.TemporaryRegister;
    if (B.Pass == FinalStage) {
        if (StopFinalPassWithoutEdgeHeuristics && !(B.Heur & EdgeHeuristicsMask)) {
            FinalPassSkipped = Doubtful != 0;
            return false;
        }
        UndoOneColourSimplification();
        if (B.Heur != 0) {
            if (reg) reg->RemoveDoubtful(B.Heur, B.HeurParams);
            if (Plies < 2 || (!IsAllSolutions() && (!Keys || !Keys->Empty()))) {
                B.Heur = 0;
                B.HeurParams = 0;
            } else if (const i8 relaxed = RelaxHeuristics(); relaxed != 0) {
                if (relaxed < 0) ++P.ProgressUnitTotal;
                S.PassHeur = B.Heur;
                B.Pass = 1;
            } else {
                // Nothing left to relax: the last pass runs with Heur 0, not under the heuristics kept. A final
                // pass under special heuristics would refute for good first moves whose way to mate the
                // heuristics pruned (not every pruning shows as a doubtful answer: a node whose legal moves a
                // heuristic's move maker refused answers a plain no mate): a move the last pass refutes is searched by no later pass, so an
                // all-solutions solve would lose those keys.
                B.Heur = 0;
                B.HeurParams = 0;
            }
        }
    }
    if (B.Pass == FinalStage && S.FinalPassFlag == 0) {
        FinalPassSkipped = Doubtful != 0;
        return false;
    }
    if (B.Heur != 0 && reg) reg->AddDoubtful(B.Heur, B.HeurParams);
    if (Doubtful == 0) return false;
    if (B.Pass >= 1) Doubtful = 0;
    return true;
}

template <bool LogMoves>
TSolvePhase TSolveDriver<LogMoves>::PassPhase() const
{
    if (B.Pass == 0) return TSolvePhase::PrePass;
    if (B.Pass >= FinalStage || B.Heur == 0) return TSolvePhase::ExactPass;
    return (B.Heur & SH_FINDFORCEDMATE) && Plies >= 4 ? TSolvePhase::ForcedMate : TSolvePhase::HeuristicPass;
}

template <bool LogMoves>
i8 TSolveDriver<LogMoves>::RelaxHeuristics()
{
    TSolvePhaseScope phase(&P, TSolvePhase::Relaxation);
    return TryRelaxSpecialHeuristics(B);
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::RunPass(bool& returned)
{
    for (int i = 0; i < Count; ++i) {
        if (!PollBeforeMove(i)) return;
        EntrySkipCuts = P.SolveState.SkipCuts.load(std::memory_order_acquire);
        const TMoveOutcome outcome = HandleMove(i);
        // A node under this first move may have stopped the thread because the line was decided; the stop
        // ends with the line. Left in place, it would end the pass at the next move's poll, and the first
        // moves after this one would go unsearched (keys lost, and a pass read as complete that was not).
        LiftOwnThreadStop(B);
        if (outcome == TMoveOutcome::Return) {
            returned = true;
            return;
        }
        if (outcome == TMoveOutcome::EndPass) return;
        // Every move of the heuristic and final passes counts in the progress, also one a skip cut short.
        if (B.Pass >= 1) P.UpdateProgressPercent();
    }
}

// False when the pass is to end (a stop for this thread).
template <bool LogMoves>
bool TSolveDriver<LogMoves>::PollBeforeMove(int& i)
{
    TSolveState& st = P.SolveState;
    const u16 context = (u16)S.ContextNumber;
    // A stop of this thread from outside ends the pass at its first move. The stop that a launcher or a
    // scheduler aims at one thread is written into that thread's stop level, never into the shared solve
    // state (written there it would wipe out a pause or a skip the user asked for meanwhile): read only in
    // the solve state, such a stop would go unseen and the pass would search on after it.
    if (IsThreadStoppedFromOutside(B)) return false;
    for (;;) {
        const u8 state = st.GetState();
        if (state == SS_RUN || !st.Addresses(context)) return true;
        if (state >= SS_STOP) return false;
        if (state == SS_PAUSE) {
            // Slept out while the pause lasts for this thread; then only a stop ends the pass. A skip that
            // replaced the pause is served at the next move's poll: this move is searched first.
            do {
                SleepMilliseconds(PauseSleepMs);
            } while (st.GetState() == SS_PAUSE && st.Addresses(context));
            const u8 after = st.GetState();
            return !(after >= SS_STOP && st.Addresses(context));
        }
        // A skip request puts off the move before this one, whatever the skip depth; its per-move result
        // moves with it: left in place, the move that takes its place would inherit it and, when it is a
        // verdict, never be searched (a key lost, or a refuted move reported as a key). Then the solve runs again: the driver does not put back the state the request saved
        // (a pause in force when the user skipped). The state goes to run only while it still is the skip,
        // under the spin byte: written over directly, a stop that came meanwhile would be lost and the solve
        // would go on searching. Such a stop is seen by the next round of the loop.
        const u8 mode = st.SkipMode.load(std::memory_order_acquire);
        if (mode != 0 && i > 0 && i < Count) {
            PutOffListEntry(Moves, Count, i, mode);
            PutOffListEntry(Results, Count, i, mode);
            --i;
            PublishMoveList(S, RootPly(), Moves, Count);
        }
        st.ClearSkipRequest();
    }
}

template <bool LogMoves>
TMoveOutcome TSolveDriver<LogMoves>::HandleMove(int i)
{
    const bool heuristicStage = B.Pass >= 1;
    if (heuristicStage && (B.Heur & SH_FINDFORCEDMATE) && Plies >= 4) {
        // A move an earlier pass decided (a key, or refuted by an exact search) is not searched again by a
        // FindForcedMate pass: a key would be reported twice.
        if (Results[i] >= 0) return TMoveOutcome::Next;
        return RunFindForcedMatePass(i);
    }
    // The SH_ZUGZWANG filter comes before the look at the move's result: a move it sets aside counts
    // doubtful, a decided one too (its result stays; the count only lets another pass run).
    if (heuristicStage && (B.Heur & SH_ZUGZWANG) && !P.IsMoveInFirstMoveMap(Moves[i]) && !P.HasRealFirstMoveEntry()) {
        ++Doubtful;
        return TMoveOutcome::Next;
    }
    // Only a move still open is searched: a key or a refuted move is not searched again.
    if (Results[i] >= 0) return TMoveOutcome::Next;

    TChessboard& child = *B.PlyStack->ChildSlot(RootPly());
    child = B;
    child.Parent = &B;
    TMove move = Moves[i];
    if (!child.MakeWhiteMove(&move)) {
        Results[i] = -2;
        return TMoveOutcome::Next;
    }
    if constexpr (LogMoves) LogMoveToMovesLog(child, Moves[i], 1);
    S.FirstMove = Moves[i];
    S.MoveIndex[RootPly()] = S.ReplyIndex[RootPly()] = (u8)i;

    if (B.Pass == 0 && Plies >= 2) {
        if (!PassesPrePass(child)) return TMoveOutcome::Next;
        Results[i] = 1;
        return FoundKey(i);
    }
    if (B.Pass == 1 && (B.Heur & MoveLevelTestMask)) {
        u32 reason = 0;
        // The move-level test of the core node, as a node of the search runs it on each of its moves.
        if (!PassesMoveLevelHeuristicTests(B, child, &reason)) {
            if constexpr (LogMoves) {
                S.DoubtfulReason = reason;
                LogNodeResultToMovesLog(child, SR_DOUBTFUL);
            }
            ++Doubtful;
            return TMoveOutcome::Next;
        }
    }
    if (child.Heur & SH_SEASNAKE) {
        ClearKeyWhiteFigureAndFindForcedMateHeuristics(child);
        if (!IsMoveInProblemMoveSet(child, Moves[i])) {
            ++Doubtful;
            return TMoveOutcome::Next;
        }
    }
    const TSearchResult r = SearchDefenderReplies<SM_SOLVE, LogMoves>(child);
    if (IsCutShort(i)) {
        // The move reached the defender search: the progress display hears of it, though it has no verdict.
        CallProgressHook();
        return ShortCutOutcome();
    }
    if (r > 0) {
        Results[i] = 1;
        return FoundKey(i);
    }
    // A refutation found under special heuristics is no proof that the move fails: the heuristics may have
    // pruned White's way to mate, and not every pruning marks its node doubtful (the move makers under
    // SH_USEBLOCKBLACKPAWNSLEVEL and SH_SINGLEQUEENMATE refuse legal moves, and a node whose moves they
    // refused answers a plain no mate). Standing as refuted, the move would be searched by no later pass and its
    // key would be lost; it stays doubtful, open for the next pass.
    Results[i] = r == SR_NOMATE && B.Heur != 0 ? (i8)SR_DOUBTFUL : r;
    ReportVerdict(Moves[i], Results[i]);
    if (Results[i] < 0) ++Doubtful;
    CallProgressHook();
    return TMoveOutcome::Next;
}

template <bool LogMoves>
TMoveOutcome TSolveDriver<LogMoves>::RunFindForcedMatePass(int i)
{
    S.KeptMove = S.FirstMove = Moves[i];
    S.MoveIndex[RootPly()] = S.ReplyIndex[RootPly()] = (u8)i;
    const u32 heur = B.Heur, heurParams = B.HeurParams;
    ReplaceKeepKingOnTheEdgeForQueenAndBishop(B);
    const bool mate = DispatchFindForcedMatePass<LogMoves>(B);
    B.Heur = heur;
    B.HeurParams = heurParams;
    // The pass root proves a mate only by searches that no skip cut short: a skip cut elsewhere meanwhile
    // (under another move of a node below, on another thread) leaves its proof standing.
    if (mate && !IsThreadStoppedFromOutside(B)) {
        Results[i] = 1;
        return FoundKey(i);
    }
    if (IsCutShort(i)) return ShortCutOutcome();
    ReportVerdict(Moves[i], SR_DOUBTFUL);
    ++Doubtful;
    return TMoveOutcome::Next;
}

// A search that a stop ended says nothing about its first move, and one that a skip cut short is no verdict,
// not even a mate (a node just below the skip depth counts the put-off reply as done): the move stays open,
// and no verdict is reported for it. True when the search of move i was cut short so.
template <bool LogMoves>
bool TSolveDriver<LogMoves>::IsCutShort(int i)
{
    if (IsThreadStoppedFromOutside(B)) {
        StoppedInMove = true;
        return true;
    }
    if (P.SolveState.SkipCuts.load(std::memory_order_acquire) == EntrySkipCuts) return false;
    Results[i] = SR_DOUBTFUL;
    ++Doubtful;
    if (B.Pass >= FinalStage) SkipLeftOpen = true;
    return true;
}

template <bool LogMoves>
TMoveOutcome TSolveDriver<LogMoves>::ShortCutOutcome() const
{
    return StoppedInMove ? TMoveOutcome::EndPass : TMoveOutcome::Next;
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::ReportVerdict(const TMove& move, i8 result) const
{
    if (const TFirstMoveVerdictHook hook = P.FirstMoveVerdictHook) hook(P, move, result, B.Heur);
}

template <bool LogMoves>
TMoveOutcome TSolveDriver<LogMoves>::FoundKey(int i)
{
    Found = SP_KEY_FOUND;
    ReportVerdict(Moves[i], 1);
    if (B.Pass >= 1 && B.PliesLeft == B.RootPliesLeft) P.RecordSolvingHeuristics(B);
    if (Keys) {
        const TMove m = Moves[i];
        Keys->Add(m);
        if (IsSingleSolution()) {
            ReturnValue = SP_KEY_FOUND;
            return TMoveOutcome::Return;
        }
        if (P.KeyFoundRequest) P.KeyFoundMark = 1;
        ReportKey(m, P.Description.c_str());
        if (StopsOnKeyCount()) {
            ReturnValue = SP_KEY_FOUND;
            return TMoveOutcome::Return;
        }
    }
    // Every key is reported to the progress hook, also one the register pre-pass proved. The steps disagree
    // here: the pass loop says a move decided before the passes skips the steps after its verdict, while the
    // key path goes on to the progress step "in any branch". The key path, which defines what follows a
    // found key, is followed: a pre-pass key is as much a key as the others, and the panel shows it found
    // the moment it is.
    CallProgressHook();
    return TMoveOutcome::Next;
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::ReportKey(const TMove& m, const wchar_t* description)
{
    if (!P.SolutionFoundCallback) return;
    char text[8];
    BoardMoveText(B, m, text);
    P.SolutionFoundCallback(MoveAsU32(m), text, (u32)P.Id, description);
}

template <bool LogMoves>
bool TSolveDriver<LogMoves>::StopsOnKeyCount() const
{
    const size_t n = Keys ? Keys->Size() : 0;
    return ((P.OptionFlags & PO_STOPONDUAL) && n >= 2) || ((P.OptionFlags & PO_STOPON3SOL) && n >= 3);
}

template <bool LogMoves>
void TSolveDriver<LogMoves>::CallProgressHook()
{
    if (!Keys) return;
    if (TProgressCallback hook = ProgressCallback) {
        hook(&B, 0);
        S.LastProgressTick = GetTickCountMs();
    }
}

// Stage 0: the move is a key when every legal reply is mated by what the registers and the short
// searches know, without a full search.
template <bool LogMoves>
bool TSolveDriver<LogMoves>::PassesPrePass(TChessboard& child)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(child, replies);
    bool played = false;
    TChessboard& grandchild = *child.PlyStack->ChildSlot(child.PliesLeft);
    for (int i = 0; i < count; ++i) {
        grandchild = child;
        grandchild.Parent = &child;
        TMove reply = replies[i];
        const i8 made = grandchild.MakeBlackMove(&reply, false);
        if (made == 0) continue;
        if (made < 0) return false;
        played = true;
        if (!IsRefutedInPrePass(grandchild)) return false;
    }
    return played || child.BlackKingChecker >= 0;
}

template <bool LogMoves>
bool TSolveDriver<LogMoves>::IsRefutedInPrePass(TChessboard& g)
{
    const bool deepening = S.DeepeningNesting != 0 && S.AdditionalMovesAllowance > 0;
    const TAggregatedTemporaryChessboardRegister* reg = P.TemporaryRegister;
    // A continuation analysis asks the register also in short problems: the position comes from a longer line.
    if (reg && CanUseTemporaryRegister(g) && (P.ContinuationAnalysisActive || IsProblemLongEnoughForRegister(g)) &&
        (g.PliesLeft > 2 || deepening)) {
        TRegisterCounts counts;
        const bool known = reg->LookUpCounts(g.Fields, counts);
        if (known && AnswerFromRegisterCounts(counts, g.PliesLeft) == 1) return true;
        TMove mating;
        if (FindWhiteMoveMatingByLookup(g, mating)) return true;
    }
    if (g.HasWhiteMateInOne()) return true;
    if (g.PliesLeft < 2) return false;
    if (g.PliesLeft <= 3) {
        if (HasWhiteMateInTwo(g)) return true;
    } else {
        TChessboard& copy = *g.PlyStack->ChildSlot(g.PliesLeft);
        copy = g;
        copy.PliesLeft = 3;
        if (HasWhiteMateInTwo(copy)) return true;
    }
    return g.PliesLeft >= 4 && HasWhiteMateInThree(g);
}

} // namespace

template <bool LogMoves>
i8 SolveProblem(TChessboard* board, u16 plies, TKeyMoveList* keyMoves, bool bStopFinalPassWithoutEdgeHeuristics,
                bool bAllowThreadCountRequest, bool bClearRegister, bool bPrepareOnly, bool bNotifyEnd)
{
    // Answers the short searches keep per thread hold for the settings of the solve that found them.
    ForgetRestrictedMateAnswers();
    TSolveDriver<LogMoves> driver(*board, plies, keyMoves, bStopFinalPassWithoutEdgeHeuristics, bAllowThreadCountRequest,
                                  bClearRegister, bPrepareOnly, bNotifyEnd);
    return driver.Run();
}

template i8 SolveProblem<false>(TChessboard*, u16, TKeyMoveList*, bool, bool, bool, bool, bool);
template i8 SolveProblem<true>(TChessboard*, u16, TKeyMoveList*, bool, bool, bool, bool, bool);
