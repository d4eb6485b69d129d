// The first steps of the choice of special heuristics on hand positions: the facts they leave for later
// steps, the early exit of small positions, the FindForcedMate setting and the node flags of the result.
#include <chrono>

#include "core/SpecialHeuristicNames.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/forcedmaterequest/FindForcedMateGating.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "search/boardfacts/MaterialPatterns.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// A problem in `moves` moves on the position, with the choice's resets made.
struct TChoiceFixture {
    TSearchProblem P;
    TSpecialHeuristicsChoice Choice;
    TChoiceFixture(const std::string& fen, int moves)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, moves, error)) << fen << ": " << error;
        ResetSpecialHeuristicsChoiceState(P.Root());
    }
    TChessboard& B() { return P.Root(); }
    TSearchStateData& S() { return P.State(); }
};

// A quiet-move map with one entry: the choice's exit for an empty map must not be the one a test meets.
QuietMoveMap OneQuietMove() { return QuietMoveMap{{0, {TMove{0, 1, 0, 0}}}}; }

TEST(ChoicePreliminaries, SmallMaterialExitAtSevenMenWithoutGlobalRegisterBit)
{
    const struct {
        const char* Fen;
        bool Exit;
        bool LoneBishopFlag;
        const char* What;
    } kCases[] = {
        {"k7/p7/8/8/8/8/1PPP3Q/K7 w - -", true, false, "seven men, kings included"},
        {"k7/p7/8/8/8/8/1PPPP2Q/K7 w - -", false, false, "eight men"},
        {"k7/pp6/8/8/8/8/8/KB6 w - -", true, true, "a lone white bishop"},
    };
    for (const auto& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.What << ": " << error;
        p.Problem.HeaderHeuristics[(i32)SH_ZUGZWANG] = "";
        TChessboard& b = p.Root();
        b.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        QuietMoveMap quiet = OneQuietMove();
        const u16 flags = ChooseSpecialHeuristics(b, 0, quiet);
        // The frame adds the global-register bit only at the end of the steps; on the exit the bits are
        // those of the further choice, which passes that bit on itself.
        if (!c.Exit) EXPECT_NE(flags & NF_GLOBAL_REGISTER_COVERED, 0) << c.What;
        EXPECT_EQ((flags & 0x80) != 0, c.LoneBishopFlag) << c.What;
        // The problem's own settings are applied on the exit.
        if (c.Exit) {
            EXPECT_NE(b.Heur & SH_ZUGZWANG, 0u) << c.What;
        }
        EXPECT_NE(b.Heur & SH_3MOVESTOMATE, 0u) << c.What;
    }
}

// The facts of the first steps: an endangered white queen lowers Q, QR and OFF, never the counters,
// the material scores or OFFNOW; the dynamic relaxation of the edge rules reads the lowered values.
TEST(ChoicePreliminaries, FactsEndangeredQueenAndDynamicRelaxation)
{
    const struct {
        const char* Fen;
        bool Endangered;
        i8 Q, QR, OFF, OFFNOW;
        u16 WMAT, BMAT;
        u8 MEN, BFIG, BMEN;
        u8 DynRelaxCaptures;
        const char* What;
    } kCases[] = {
        {"k7/8/8/8/8/7Q/r7/4K3 w - -", false, 1, 1, 1, 1, 9, 5, 4, 2, 2, 1, "lone rook against lone queen"},
        {"k7/8/8/8/8/7Q/r1n1n3/4K3 w - -", false, 1, 1, 1, 1, 9, 11, 6, 4, 4, 3, "rook and two knights"},
        {"k7/8/8/8/8/7Q/r1b5/4K3 w - -", false, 1, 1, 1, 1, 9, 8, 5, 3, 3, 2, "rook and bishop"},
        {"k7/8/8/8/8/7Q/r7/R3K3 w - -", false, 1, 2, 2, 2, 14, 5, 5, 2, 2, 0, "a white rook besides the queen"},
        {"k2q4/8/8/8/8/7Q/r7/4K3 w - -", false, 1, 1, 1, 1, 9, 14, 5, 3, 3, 0, "a black queen as well"},
        // Double check on the white king with the queen attacked: the queen counts as lost for Q, QR and
        // OFF, while the second relaxation rule reads the counters.
        {"k3r3/8/5b2/8/1b5Q/8/8/4K3 w - -", true, 0, 0, 0, 1, 9, 11, 6, 4, 4, 3, "endangered queen"},
        {"k3r3/8/8/8/1b5Q/8/8/4K3 w - -", false, 1, 1, 1, 1, 9, 8, 5, 3, 3, 2, "the same queen not attacked"},
    };
    for (const auto& c : kCases) {
        TChoiceFixture f(c.Fen, 3);
        u8 onlyByChecker = 0;
        ASSERT_EQ(IsWhiteQueenEndangered(f.B(), onlyByChecker) != 0, c.Endangered) << c.What;
        ChooseStep02(f.B(), f.Choice);
        ChooseStep09(f.B(), f.Choice);
        ChooseStep13(f.B(), f.Choice);
        const TChoiceFacts& x = f.Choice.Facts;
        EXPECT_EQ(f.S().bWhiteQueenEndangered != 0, c.Endangered) << c.What;
        EXPECT_EQ(x.Q, c.Q) << c.What;
        EXPECT_EQ(x.QR, c.QR) << c.What;
        EXPECT_EQ(x.OFF, c.OFF) << c.What;
        EXPECT_EQ(x.OFFNOW, c.OFFNOW) << c.What;
        EXPECT_EQ(x.WMAT, c.WMAT) << c.What;
        EXPECT_EQ(x.BMAT, c.BMAT) << c.What;
        EXPECT_EQ(f.S().ChoiceWhiteMaterial, c.WMAT) << c.What;
        EXPECT_EQ(f.S().ChoiceBlackMaterial, c.BMAT) << c.What;
        EXPECT_EQ(f.S().ChoiceWhiteQueensAndRooks, (u8)(f.B().WhiteQueens + f.B().WhiteRooks)) << c.What;
        EXPECT_EQ(x.MEN, c.MEN) << c.What;
        EXPECT_EQ(x.BFIG, c.BFIG) << c.What;
        EXPECT_EQ(x.BMEN, c.BMEN) << c.What;
        EXPECT_EQ(f.S().DynRelaxCaptures, c.DynRelaxCaptures) << c.What;
    }
}

// Step 3 starts Heur afresh: what the board carried in is gone, only the global-register reduction may stand.
TEST(ChoicePreliminaries, HeurStartsAfreshWithTheGlobalRegisterReduction)
{
    const struct {
        const char* Fen;
        bool Pattern;
        const char* What;
    } kCases[] = {
        {"k7/8/8/8/8/7Q/r7/4K3 w - -", false, "no pattern"},
        {"7k/6pp/8/8/8/8/1rb5/K6Q w - -", true, "lone queen against rook, bishop and pawns, king on the edge"},
    };
    for (const auto& c : kCases) {
        TChoiceFixture f(c.Fen, 3);
        f.B().Heur = SH_ZUGZWANG | SH_KEYLINE | SH_FINDFORCEDMATE;
        ASSERT_EQ(ClassifyQueenAgainstRookAndPawns(f.B()) != 0, c.Pattern) << c.What;
        ChooseStep02(f.B(), f.Choice);
        ChooseStep03(f.B(), f.Choice);
        EXPECT_EQ(f.B().Heur, c.Pattern ? (u32)SH_REDUCTIONTOGLOBREGPOS : 0u) << c.What;
    }
}

// The preliminary pass: only with SH_FINDFORCEDMATE, unverified heuristics, at least 61 plies and the
// black king on the edge or the line next to it.
TEST(ChoicePreliminaries, PreliminaryPassByPliesAndEdgeDistance)
{
    const struct {
        const char* Fen;
        int Moves;
        u32 Heur;
        u8 Verify;
        u8 ED;
        bool Preliminary;
        const char* What;
    } kCases[] = {
        {"8/1k6/8/8/8/8/7Q/K7 w - -", 31, SH_FINDFORCEDMATE, 255, 1, true, "61 plies, king on the second line"},
        {"8/8/2k5/8/8/8/7Q/K7 w - -", 31, SH_FINDFORCEDMATE, 255, 2, false, "61 plies, king on the third line"},
        {"1k6/8/8/8/8/8/8/K5Q1 w - -", 31, SH_FINDFORCEDMATE, 255, 0, true, "61 plies, king on the edge"},
        {"8/1k6/8/8/8/8/7Q/K7 w - -", 30, SH_FINDFORCEDMATE, 255, 1, false, "59 plies"},
        {"8/1k6/8/8/8/8/7Q/K7 w - -", 31, SH_FINDFORCEDMATE, 1, 1, false, "verified heuristics"},
        {"8/1k6/8/8/8/8/7Q/K7 w - -", 31, 0, 255, 1, false, "no FindForcedMate"},
    };
    for (const auto& c : kCases) {
        TChoiceFixture f(c.Fen, c.Moves);
        ChooseStep02(f.B(), f.Choice);
        ASSERT_EQ(f.Choice.Facts.ED, c.ED) << c.What;
        f.B().Heur = c.Heur;
        f.S().VerifyHeuristics = c.Verify;
        f.S().PreliminaryPass = 1;
        ChooseStep15(f.B(), f.Choice);
        EXPECT_EQ(f.S().PreliminaryPass != 0, c.Preliminary) << c.What;
    }
}

// The resets before the first step leave no state of an earlier solve for the steps to read.
TEST(ChoicePreliminaries, ResetsClearTheMarksTheStepsRead)
{
    TChoiceFixture f("k7/8/8/8/8/7Q/r7/4K3 w - -", 3);
    TSearchStateData& d = f.S();
    d.KingZoneMark = 1;
    d.CancelCount = 2;
    d.KeepKingOnTheEdgeAdded = 1;
    d.BlockingUnitFields.Count = 3;
    d.UndefendedBlockingPawnFields.Count = 2;
    d.bQueenVsRookReduction = 1;
    d.bSaveQueenRookLate = 1;
    d.VerifyHeuristics = 1;
    d.MainDiagonalBlackField = 12;
    d.RelaxationStep = 7;
    d.bSwapDLFUForKeyFigure = 1;
    d.bDLFUDroppedMark = 1;
    d.SeaSnakeSquareList.Count = 2;
    d.SeaSnakeTrappedFigureFields.Count = 2;
    d.LevelTargetMode = 0;
    d.MaterialSearchLeafTest = [](TChessboard&) { return true; };
    d.SecondBlockLimit = 5;
    TProblemContext& problem = *f.B().Problem;
    problem.SeaSnakeOnlyAfterMoves.assign(1, TMove{Sq("h3"), Sq("h8"), 0, 0});
    problem.SeaSnakeFigureMap[Sq("h3")];
    ResetSpecialHeuristicsChoiceState(f.B());
    EXPECT_EQ(d.RelaxationStep, 0);
    EXPECT_EQ(d.bSwapDLFUForKeyFigure, 0);
    EXPECT_EQ(d.bDLFUDroppedMark, 0);
    EXPECT_EQ(d.SeaSnakeSquareList.Count, 0);
    EXPECT_EQ(d.SeaSnakeTrappedFigureFields.Count, 0);
    EXPECT_EQ(d.LevelTargetMode, 255);
    EXPECT_EQ(d.MaterialSearchLeafTest, nullptr);
    EXPECT_EQ(d.SecondBlockLimit, SecondBlockUnused);
    EXPECT_EQ(f.B().PlyStack->ChildSlot(3), &f.B().PlyStack->Snapshots[3]);
    EXPECT_TRUE(problem.SeaSnakeOnlyAfterMoves.empty());
    EXPECT_TRUE(problem.SeaSnakeFigureMap.empty());
    EXPECT_EQ(d.KingZoneMark, 0);
    EXPECT_EQ(d.CancelCount.load(), 0);
    EXPECT_EQ(d.KeepKingOnTheEdgeAdded, 0);
    EXPECT_EQ(d.BlockingUnitFields.Count, 0);
    EXPECT_EQ(d.UndefendedBlockingPawnFields.Count, 0);
    EXPECT_EQ(d.bQueenVsRookReduction, 0);
    EXPECT_EQ(d.bSaveQueenRookLate, 0);
    EXPECT_EQ(d.VerifyHeuristics, 255);
    EXPECT_EQ(d.MainDiagonalBlackField, 255);
}

// On a scheduler worker's stack the choice leaves the stop requests alone: they are its scheduler's way to
// end the worker's search.
TEST(ChoicePreliminaries, ResetsKeepTheStopRequestsOfAWorker)
{
    TChoiceFixture f("k7/8/8/8/8/7Q/r7/4K3 w - -", 3);
    TSearchStateData& d = f.S();
    d.SchedulerKey = 7;
    d.CancelCount = 1;
    ResetSpecialHeuristicsChoiceState(f.B());
    EXPECT_EQ(d.CancelCount.load(), 1);
    d.SchedulerKey = 0;
    d.CancelCount = 0;
}

// A stop does not end the choice early: its steps run on (the quiet-move map loses its entry -1 at step
// 32), and the trial searches and loops they start leave at once, so that the whole choice is over quickly
// (the bound is a generous one, for a busy machine: how quickly is the benchmarks' to measure).
TEST(ChoicePreliminaries, AStopLetsTheStepsRunOnAndEndsQuickly)
{
    const char* const fens[] = {
        "4k3/1pp2pp1/8/b1B1pB2/rp6/p5N1/3R4/R2bK3 w Q - 0 1",
        "B3k2r/2pp1p1p/1p3B2/1np1p2p/Q7/8/8/R3K3 w Qk - 0 1",
        "1b3NrR/P1pp2pK/1p2p1RQ/5pP1/1P3pk1/1P6/2PPP2P/N7 w - f6 0 1",
        "3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1",
    };
    for (const char* fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 6, error)) << fen << ": " << error;
        p.Problem.SolveState.RequestStop();
        QuietMoveMap quiet{{-1, {TMove{0, 1, 0, 0}}}, {0, {TMove{0, 1, 0, 0}}}};
        const auto start = std::chrono::steady_clock::now();
        ChooseSpecialHeuristics(p.Root(), 0, quiet);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(ms, 2000) << fen;
        EXPECT_EQ(quiet.count(-1), 0u) << fen;
    }
}

// The FindForcedMate setting: never below 11 plies; the verified road (a confined black king) starts at
// "#1" with the heuristics verified, whatever the request would have been, and so never gets the
// preliminary pass; the ordinary road keeps the heuristics partially verified.
TEST(ChoiceFindForcedMateSetting, RoadsPliesAndPreliminaryPass)
{
    constexpr const char* kVerified = "7R/pkp5/pnp1b3/4r3/8/8/8/K5Q1 w - -";  // king on b7, no free field
    constexpr const char* kOrdinary = "4k3/8/8/8/8/8/q1r5/1b2K1QB w - -";   // queen and bishop, king on e8
    const struct {
        const char* Fen;
        int Plies;
        bool Verified;  // the road the position takes
        bool FindForcedMate;
        bool Preliminary;
        const char* What;
    } kCases[] = {
        {kVerified, 9, true, false, false, "verified road, 9 plies"},
        {kVerified, 10, true, false, false, "verified road, 10 plies"},
        {kVerified, 11, true, true, false, "verified road, 11 plies"},
        {kVerified, 61, true, true, false, "verified road, 61 plies, king on the second line"},
        {kOrdinary, 9, false, false, false, "ordinary road, 9 plies"},
        {kOrdinary, 10, false, false, false, "ordinary road, 10 plies"},
        {kOrdinary, 11, false, true, false, "ordinary road, 11 plies"},
        {kOrdinary, 61, false, true, true, "ordinary road, 61 plies, king on the edge"},
    };
    for (const auto& c : kCases) {
        TChoiceFixture f(c.Fen, (c.Plies + 1) / 2);
        f.B().PliesLeft = (u16)c.Plies;
        for (auto step : {ChooseStep02, ChooseStep03, ChooseStep04, ChooseStep09}) step(f.B(), f.Choice);
        const TChoiceFacts& x = f.Choice.Facts;
        ASSERT_EQ(IsConfinedBlackKingAttackable(f.B(), (i16)x.WMAT, (i16)x.BMAT, x.BKFREE), c.Verified) << c.What;
        if (!c.Verified) ASSERT_NE(EvaluateFindForcedMateRequest(f.B(), (i16)x.WMAT, (i16)x.BMAT, x.BKFREE), 0) << c.What;
        f.S().FFMThreatLevel = 9;
        f.S().CustomThreatLevel = 1;
        ChooseStep14(f.B(), f.Choice);
        ChooseStep15(f.B(), f.Choice);
        EXPECT_EQ((f.B().Heur & SH_FINDFORCEDMATE) != 0, c.FindForcedMate) << c.What;
        EXPECT_EQ(f.S().CustomThreatLevel, 0) << c.What;
        EXPECT_EQ(f.S().PreliminaryPass != 0, c.Preliminary) << c.What;
        if (!c.FindForcedMate) continue;
        EXPECT_EQ(f.S().VerifyHeuristics, c.Verified ? 1 : 255) << c.What;
        if (c.Verified) {
            EXPECT_EQ(f.S().FFMThreatLevel, 3) << c.What;
            EXPECT_EQ(f.S().FFMInitialLevel, 3) << c.What;
            EXPECT_EQ(f.S().FFMRelaxationCount, 0) << c.What;
        } else {
            EXPECT_NE(f.S().FFMThreatLevel, 9) << c.What;
        }
    }
}

} // namespace
