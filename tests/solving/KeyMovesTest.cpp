// The record of found key moves, the key-move rings, the first-move map queries, the solving-heuristics
// record and the choice of the FindForcedMate pass root.
#include <cstring>
#include <functional>
#include <vector>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/forcedmate/FindForcedMateDispatch.h"
#include "search/boardtests/UnblockList.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "core/SpecialHeuristicNames.h"
#include "tests/solving/SolveTestSupport.h"

namespace {

// Takes squares as int and narrows them to u8, so callers can pass loop counters. The promotion
// byte holds both the figure type and mark bits such as KeepMark; key is the sort key.
constexpr TMove Move(int from, int to, u8 promotion = 0, u8 key = 0) { return TMove{(u8)from, (u8)to, promotion, key}; }

// Four calls record three different moves. The list in the problem and the attached ring must
// agree, as a key is published only when it is new to the list.
TEST(FoundKeyMoves, ASameMoveIsListedAndPublishedOnce)
{
    TProblemContext problem;
    TKeyMoveRing* ring = AcquireKeyMoveRing();
    ASSERT_NE(ring, nullptr);
    problem.FoundKeyMoveBuffer = ring;
    problem.RecordFoundKeyMove(Move(12, 28, 0, 5));
    // Another sort key and marks of the promotion byte do not make another move.
    problem.RecordFoundKeyMove(Move(12, 28, KeepMark | ExceptionMark, 9));
    // The promotion figure is part of a move's identity, so these two count separately although
    // their squares are equal: 1 + 2 = 3 keys.
    problem.RecordFoundKeyMove(Move(52, 60, FT_QUEEN));
    problem.RecordFoundKeyMove(Move(52, 60, FT_KNIGHT));
    EXPECT_EQ(problem.FoundKeyMoves.size(), 3u);
    EXPECT_EQ(ring->Count.load(), 3);
    // The repeated move took no slot, so index 2 is the knight promotion, the third different
    // move. The ring keeps the order in which keys were found.
    EXPECT_EQ(ring->Moves[2].PromotionType(), FT_KNIGHT);
    EXPECT_FALSE(problem.SolveState.IsStopped());
    // Detach the ring before giving it back. Once released it can be handed to another user, and a
    // pointer left here would publish into that user's ring.
    problem.FoundKeyMoveBuffer = nullptr;
    ReleaseKeyMoveRing(ring);
}

TEST(FoundKeyMoves, DualAndThirdSolutionStopEveryThread)
{
    // StopAt is the number of different keys at which the search must stop, 0 meaning it runs on.
    // With both options set the lower limit decides, hence 2 and not 3.
    const struct { u16 Options; size_t StopAt; } kCases[] = {
        {PO_STOPONDUAL, 2}, {PO_STOPON3SOL, 3}, {PO_STOPONDUAL | PO_STOPON3SOL, 2}, {0, 0}};
    for (const auto& c : kCases) {
        // A fresh problem for each case, as the stop request and the listed keys would otherwise
        // carry over into the next options.
        TProblemContext problem;
        problem.OptionFlags = c.Options;
        // Four keys go past both limits, so the loop also checks that a stop, once requested,
        // stays in force. The moves 1-9, 2-10, 3-11 and 4-12 all differ, so each one counts.
        for (size_t k = 1; k <= 4; ++k) {
            problem.RecordFoundKeyMove(Move((int)k, (int)k + 8));
            const bool stopped = problem.SolveState.IsStopped();
            // The test for 0 is needed because k >= 0 holds for each k. With PO_STOPON3SOL alone
            // the expected values are false, false, true, true.
            EXPECT_EQ(stopped, c.StopAt != 0 && k >= c.StopAt) << "options " << c.Options << " after key " << k;
            if (stopped) {
                EXPECT_EQ(problem.SolveState.GetTarget(), SS_ALL_THREADS);
            }
        }
    }
}

// The pool is shared by the whole process, so this test needs all rings free at its start: a ring
// that an earlier test kept would make one of the acquisitions below fail.
TEST(FoundKeyMoves, RingPoolHandsOutFourRingsThenNone)
{
    TKeyMoveRing* rings[KeyMoveRingCount];
    for (auto& r : rings) {
        r = AcquireKeyMoveRing();
        ASSERT_NE(r, nullptr);
    }
    EXPECT_EQ(AcquireKeyMoveRing(), nullptr);
    // The value is a plain number of rings held, not a bit mask: four held rings read as 4.
    EXPECT_EQ(KeyMoveRingsInUse.load(), (u64)KeyMoveRingCount);
    // Without a ring the keys are listed but not published.
    TProblemContext problem;
    problem.RecordFoundKeyMove(Move(1, 9));
    EXPECT_EQ(problem.FoundKeyMoves.size(), 1u);
    // Leave a stale count behind, so that the 0 expected after the next acquisition can only come
    // from a reset in the release or in the acquisition.
    rings[1]->Count.store(7);
    ReleaseKeyMoveRing(rings[1]);
    // The other rings are still held, so the one just released is the only ring the pool can
    // return.
    TKeyMoveRing* again = AcquireKeyMoveRing();
    EXPECT_EQ(again, rings[1]);
    EXPECT_EQ(again->Count.load(), 0) << "a ring handed out again starts empty";
    // The ring in again is the same as rings[1], so this loop gives it back too. A separate
    // release of again would return it twice.
    for (auto& r : rings) ReleaseKeyMoveRing(r);
    EXPECT_EQ(KeyMoveRingsInUse.load(), 0u);
}

// Uniqueness is on without being set here. The second Add differs only in a mark and the sort key
// and is dropped; with bUnique off, an equal move is appended.
TEST(FoundKeyMoves, KeyMoveListKeepsEachMoveOnceWhenUnique)
{
    TKeyMoveList list;
    list.Add(Move(1, 9));
    list.Add(Move(1, 9, KeepMark, 3));
    EXPECT_EQ(list.Size(), 1u);
    list.bUnique = false;
    list.Add(Move(1, 9));
    EXPECT_EQ(list.Size(), 2u);
}

// A placeholder is an entry whose start and target square are equal, such as 12-12. It does not
// count as a real entry, yet a lookup of that same move still finds it.
TEST(FirstMoveMap, PlaceholdersAreNoRealEntries)
{
    TProblemContext problem;
    EXPECT_FALSE(problem.HasRealFirstMoveEntry());
    (*problem.FirstMoveMap)[FirstMoveKey(Move(12, 12))] = TFirstMoveRecord{};
    EXPECT_FALSE(problem.HasRealFirstMoveEntry());
    EXPECT_TRUE(problem.IsMoveInFirstMoveMap(Move(12, 12)));
    EXPECT_FALSE(problem.IsMoveInFirstMoveMap(Move(12, 20)));
    (*problem.FirstMoveMap)[FirstMoveKey(Move(12, 20, FT_ROOK))] = TFirstMoveRecord{};
    EXPECT_TRUE(problem.HasRealFirstMoveEntry());
    // The lookup ignores KeepMark and sort key 77 but compares the promotion figure: the rook
    // entry is found, while the queen move on the same squares is not.
    EXPECT_TRUE(problem.IsMoveInFirstMoveMap(Move(12, 20, FT_ROOK | KeepMark, 77)));
    EXPECT_FALSE(problem.IsMoveInFirstMoveMap(Move(12, 20, FT_QUEEN)));
}

TEST(SolvingHeuristicsRecord, NormalSolveIsNotReplacedByAContinuation)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    TChessboard& board = p.Board();
    // The first attempt runs as a continuation on an empty record. Kind must stay -1, the value
    // for no record, so a continuation does not even fill a free place.
    board.Heur = SH_KEEPKINGONTHEEDGE;
    problem.ContinuationAnalysisActive = 1;
    problem.RecordSolvingHeuristics(board);
    EXPECT_EQ(problem.SolvingHeuristics.Kind, -1);
    problem.ContinuationAnalysisActive = 0;
    board.Heur = SH_ZUGZWANG;
    problem.RecordSolvingHeuristics(board);
    // Kind 1 marks a record taken from a normal solve.
    EXPECT_EQ(problem.SolvingHeuristics.Kind, 1);
    EXPECT_EQ(problem.SolvingHeuristics.Heur, SH_ZUGZWANG);
    problem.ContinuationAnalysisActive = 1;
    board.Heur = SH_KEEPKINGONTHEEDGE;
    problem.RecordSolvingHeuristics(board);
    EXPECT_EQ(problem.SolvingHeuristics.Heur, SH_ZUGZWANG);
    // The same kind on the same position keeps the record too.
    problem.ContinuationAnalysisActive = 0;
    // Heur still holds SH_KEEPKINGONTHEEDGE here, so a second write would show up as a changed
    // Heur in the record.
    problem.RecordSolvingHeuristics(board);
    EXPECT_EQ(problem.SolvingHeuristics.Heur, SH_ZUGZWANG);

    // Board and record now differ in both values, Heur 0 against SH_ZUGZWANG and level 7 against
    // 4. The results below can therefore only come from the record.
    board.Heur = 0;
    board.PlyStack->SearchState.Data.FFMThreatLevel = 7;
    problem.SolvingHeuristics.FFMThreatLevel = 4;
    EXPECT_TRUE(problem.ApplySolvingHeuristics(board));
    EXPECT_EQ(board.Heur, SH_ZUGZWANG);
    EXPECT_EQ(board.PlyStack->SearchState.Data.FFMThreatLevel, 4);
}

// The heuristics fallback of the deepest FindForcedMate levels goes with the other settings of the record.
TEST(SolvingHeuristicsRecord, TheHeuristicsFallbackTravelsWithTheRecord)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    TChessboard& board = p.Board();
    // A reference into the board's ply stack, not a copy: what is written through d is what
    // recording reads, and d shows what applying the record wrote back.
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    board.Heur = SH_FINDFORCEDMATE;
    d.EnableHeurFallback = 1;
    problem.RecordSolvingHeuristics(board);
    EXPECT_EQ(problem.SolvingHeuristics.EnableHeurFallback, 1);
    // Cleared after recording, so the 1 expected below must come out of the record.
    d.EnableHeurFallback = 0;
    EXPECT_TRUE(problem.ApplySolvingHeuristics(board));
    EXPECT_EQ(d.EnableHeurFallback, 1);
}

// The watched figures of SH_DONTLETFIGUREUNBLOCK travel with the record twice: on the board's own list and
// on the ply stack's list (count, squares, root squares), which the nodes below the root read.
TEST(SolvingHeuristicsRecord, TheWatchedListOfThePlyStackTravelsWithTheRecord)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    TChessboard& board = p.Board();
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    board.Pass = 1;
    // The square of the black pawn in this position.
    const u8 watched[1] = {Sq("h6")};
    SetDontLetFigureUnblockFields(board, 1, watched);
    ASSERT_EQ(d.UnblockCount, 1);
    problem.RecordSolvingHeuristics(board);
    // Wipe each place that holds the watched square, so none can pass by keeping its old value. In
    // the lists 255 stands for an unused entry.
    d.UnblockCount = 0;
    d.UnblockCurrentFields[0] = d.UnblockRootFields[0] = 255;
    board.DontLetFigureUnblock[0] = 255;
    board.Heur = 0;
    EXPECT_TRUE(problem.ApplySolvingHeuristics(board));
    EXPECT_TRUE(board.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(board.DontLetFigureUnblock[0], Sq("h6"));
    EXPECT_EQ(d.UnblockCount, 1);
    EXPECT_EQ(d.UnblockCurrentFields[0], Sq("h6"));
    EXPECT_EQ(d.UnblockRootFields[0], Sq("h6"));
    EXPECT_EQ(d.UnblockRootFields[1], 255);

    // The board's own list is rebuilt from the ply stack's list of the record: an entry that only the
    // board's own list had does not come back.
    board.DontLetFigureUnblock[1] = Sq("e8");
    // A record of the same kind on the same position would be kept and the next call would change
    // nothing. Resetting Kind lets the record be taken again, this time with e8 on the board's own
    // list.
    problem.SolvingHeuristics.Kind = 0;
    problem.RecordSolvingHeuristics(board);
    board.DontLetFigureUnblock[1] = 255;
    EXPECT_TRUE(problem.ApplySolvingHeuristics(board));
    EXPECT_EQ(board.DontLetFigureUnblock[0], Sq("h6"));
    EXPECT_EQ(board.DontLetFigureUnblock[1], 255);
}

// One ply-stack setting that the record carries: how to write it and read it back.
struct TCarriedSetting {
    const char* Name;
    std::function<void(TSearchStateData&, int)> Set;
    std::function<int(const TSearchStateData&)> Get;
};

// T is deduced from the member pointer. Both lambdas capture that pointer by value, so the result
// stays valid after the call. The cast to T means test values must fit the narrowest field; a bool
// would turn 21 into 1 and fail the comparison.
template <class T>
TCarriedSetting Carried(const char* name, T TSearchStateData::*field)
{
    return {name, [field](TSearchStateData& d, int v) { d.*field = (T)v; },
            [field](const TSearchStateData& d) { return (int)(d.*field); }};
}

// Every setting the record carries comes back after the ply stack was changed: an analysis that puts the
// record onto its board searches with the settings under which the key was found, and HeurParams, which
// it recomputes from them, is the same too.
TEST(SolvingHeuristicsRecord, EverySettingComesBackFieldForField)
{
    // Only settings listed here are checked, so a setting added to the record needs a row too. The
    // name serves the failure message alone.
    const std::vector<TCarriedSetting> settings = {
        Carried("KeepKingOnTheEdgeStrict", &TSearchStateData::KeepKingOnTheEdgeStrict),
        Carried("EdgeRelaxEnabled", &TSearchStateData::EdgeRelaxEnabled),
        Carried("EdgeRelaxStepOne", &TSearchStateData::EdgeRelaxStepOne),
        Carried("EdgeRelaxStepTwo", &TSearchStateData::EdgeRelaxStepTwo),
        Carried("KeepEdgeAfterQueenPromotion", &TSearchStateData::KeepEdgeAfterQueenPromotion),
        Carried("EdgeSearch", &TSearchStateData::EdgeSearch),
        Carried("KingEdgeExceptionAllowance", &TSearchStateData::KingEdgeExceptionAllowance),
        Carried("KingEdgeExceptionDepth", &TSearchStateData::KingEdgeExceptionDepth),
        Carried("bKeepKingAllowExceptions", &TSearchStateData::bKeepKingAllowExceptions),
        Carried("bInclCorner", &TSearchStateData::bInclCorner),
        Carried("bExtEdgeStrict", &TSearchStateData::bExtEdgeStrict),
        Carried("CornerDistance", &TSearchStateData::CornerDistance),
        Carried("DynRelaxCaptures", &TSearchStateData::DynRelaxCaptures),
        Carried("bDynRelaxExtEdgeOnly", &TSearchStateData::bDynRelaxExtEdgeOnly),
        Carried("bDynRelaxOnAdvancedPawn", &TSearchStateData::bDynRelaxOnAdvancedPawn),
        Carried("DeferCheckMoves", &TSearchStateData::DeferCheckMoves),
        Carried("bDeferCheckNeedsPawn", &TSearchStateData::bDeferCheckNeedsPawn),
        Carried("DontLoseFiguresPawnMode", &TSearchStateData::DontLoseFiguresPawnMode),
        Carried("MainDiagonalBlackField", &TSearchStateData::MainDiagonalBlackField),
        Carried("bDLFUDynamic", &TSearchStateData::bDLFUDynamic),
        Carried("bSaveQueenRookOption", &TSearchStateData::bSaveQueenRookOption),
        Carried("KeyField", &TSearchStateData::KeyField),
        Carried("KeyWhiteFigureField", &TSearchStateData::KeyWhiteFigureField),
        Carried("KeyWhiteFigureIsRook", &TSearchStateData::KeyWhiteFigureIsRook),
        Carried("KeyLineField", &TSearchStateData::KeyLineField),
        Carried("KeyBlockedFigureField", &TSearchStateData::KeyBlockedFigureField),
        Carried("SaveQueenRookMode", &TSearchStateData::SaveQueenRookMode),
        Carried("FinalPassFlag", &TSearchStateData::FinalPassFlag),
        Carried("FFMThreatLevel", &TSearchStateData::FFMThreatLevel),
        Carried("FFMRelaxationCount", &TSearchStateData::FFMRelaxationCount),
        Carried("FFMInitialLevel", &TSearchStateData::FFMInitialLevel),
        Carried("FFMAddCaptures", &TSearchStateData::FFMAddCaptures),
        Carried("VerifyHeuristics", &TSearchStateData::VerifyHeuristics),
        Carried("CustomThreatLevel", &TSearchStateData::CustomThreatLevel),
        Carried("PreliminaryPass", &TSearchStateData::PreliminaryPass),
        Carried("HeurBeforePreliminaryPass", &TSearchStateData::HeurBeforePreliminaryPass),
        Carried("EnableHeurFallback", &TSearchStateData::EnableHeurFallback),
    };
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    TChessboard& board = p.Board();
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    // Each setting gets a value of its own, one that no start value has.
    auto stored = [](size_t i) { return (int)(i % 40) + 21; };
    // The 37 rows get 21 to 57, for example 49 for FFMThreatLevel at index 28. As no two are
    // equal, fields swapped inside the record are noticed. From a 41st row on, values would
    // repeat, since index 40 gives 21 again.
    for (size_t i = 0; i < settings.size(); ++i) settings[i].Set(d, stored(i));
    problem.HeuristicParam1 = 5;
    problem.HeuristicParam2 = 0x3A1C;
    problem.RecordSolvingHeuristics(board);
    // 7 lies outside the stored range, so a setting the record misses reads back as 7 and is
    // reported by name.
    for (const TCarriedSetting& s : settings) s.Set(d, 7);
    problem.HeuristicParam1 = -1;
    problem.HeuristicParam2 = -1;
    ASSERT_TRUE(problem.ApplySolvingHeuristics(board));
    for (size_t i = 0; i < settings.size(); ++i)
        EXPECT_EQ(settings[i].Get(d), stored(i)) << settings[i].Name << " is not carried by the record";
    EXPECT_EQ(problem.HeuristicParam1, 5);
    EXPECT_EQ(problem.HeuristicParam2, 0x3A1C);
}

// A record taken on another position is refused and reported as refused: the analysis then chooses
// its heuristics itself instead of running with none.
TEST(SolvingHeuristicsRecord, RecordOfAnotherPositionIsRefused)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, true, false, error)) << error;
    TProblemContext& problem = p.Problem();
    EXPECT_FALSE(problem.ApplySolvingHeuristics(p.Board())) << "an empty record";
    TChessboard other = p.Board();
    // This takes the pawn off h6. The square must be an occupied one, or the copy would still be
    // the same position and its record would be accepted.
    other.Fields[MakeSquare(7, 5)] = EMPTY;
    other.Heur = SH_SEASNAKE;
    problem.RecordSolvingHeuristics(other);
    // Makes sure a record was really taken, so the refusal below is due to the position and not to
    // an empty record.
    ASSERT_EQ(problem.SolvingHeuristics.Kind, 1);
    // A refused record must leave the board as it was. The comparison covers the bytes of the
    // board object itself, not the search state behind its PlyStack pointer.
    const TChessboard before = p.Board();
    EXPECT_FALSE(problem.ApplySolvingHeuristics(p.Board()));
    EXPECT_EQ(std::memcmp(&before, &p.Board(), sizeof before), 0);
}

TEST(FindForcedMateDispatch, ChoosesTheGroupAndRunsNothingAboveLevelNine)
{
    // A nonzero second or third argument gives YES whatever the first one is, here 0 and 255.
    // Otherwise the first decides: 1 gives YES, 0 gives NO, and other values such as 7 and 255
    // give PARTIALLY.
    EXPECT_EQ(ChooseFindForcedMateGroup(0, 1, 0), FFM_GROUP_YES);
    EXPECT_EQ(ChooseFindForcedMateGroup(255, 0, 1), FFM_GROUP_YES);
    EXPECT_EQ(ChooseFindForcedMateGroup(1, 0, 0), FFM_GROUP_YES);
    EXPECT_EQ(ChooseFindForcedMateGroup(0, 0, 0), FFM_GROUP_NO);
    EXPECT_EQ(ChooseFindForcedMateGroup(255, 0, 0), FFM_GROUP_PARTIALLY);
    EXPECT_EQ(ChooseFindForcedMateGroup(7, 0, 0), FFM_GROUP_PARTIALLY);

    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, true, false, error)) << error;
    TSearchStateData& d = p.Board().PlyStack->SearchState.Data;
    // The levels lie on both sides of the step from 9 to 10. In this position both template
    // variants must return false at each of them and leave the board's bytes unchanged.
    for (const u8 level : {0, 3, 9, 10, 200}) {
        d.FFMThreatLevel = level;
        const TChessboard before = p.Board();
        // The cast makes a failure print the level as a number; a u8 would be streamed as a
        // character.
        EXPECT_FALSE(DispatchFindForcedMatePass<false>(p.Board())) << (int)level;
        EXPECT_FALSE(DispatchFindForcedMatePass<true>(p.Board())) << (int)level;
        EXPECT_EQ(std::memcmp(&before, &p.Board(), sizeof before), 0);
    }
}

} // namespace
