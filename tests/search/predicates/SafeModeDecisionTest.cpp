// The safe-mode decision: the position types it sends to safe mode, and that a decision taken during a
// solve switches that solve to safe mode, while the next solve starts again in the mode the options give.
#include "search/trialsearches/SafeModeDecision.h"

#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TQuickProblem : TSearchProblem {
    TQuickProblem(const char* fen, int moves, u32 heur)
    {
        std::string error;
        EXPECT_TRUE(SetUp(fen, moves, error)) << fen << ": " << error;
        Problem.SafeMode = 0;
        Root().Heur = heur;
    }
};

TEST(SafeModeDecision, PositionTypes)
{
    const struct { const char* Fen; int Moves; u32 Heur; u8 PawnOnly; bool Expected; const char* What; } kCases[] = {
        {"7k/8/1p6/8/8/8/8/R3K3 w - -", 7, SH_SWEEPINGWHITEROOK, 0, true, "the sweeping rook heuristic"},
        {"7k/8/1p6/8/8/8/8/R3K3 w - -", 6, SH_SWEEPINGWHITEROOK, 0, false, "fewer than 13 plies left"},
        {"7k/8/8/8/8/8/1n6/R3K3 w - -", 7, 0, 0, true, "Black has one officer and no pawn"},
        {"7k/8/8/8/8/1n6/P7/4K3 w - -", 7, SH_SWEEPINGWHITEROOK, 0, false, "White has one pawn and no officer"},
        {"7k/8/1p6/1p6/1p6/8/8/R3K3 w - -", 7, 0, 1, false, "pawn test: a free pawn with two black pawns behind it"},
        {"7k/8/1p6/1P6/1p6/8/8/R3K3 w - -", 7, 0, 1, true, "pawn test: a white pawn between the first two"},
        {"7k/8/1p6/1p6/1p6/8/8/R3K3 w - -", 7, SH_SEASNAKE, 0, false, "the sea-snake heuristic runs the pawn test"},
        {"7k/8/8/8/8/1p6/8/R3K3 w - -", 7, SH_SEASNAKE, 0, true, "pawn test: a lone free pawn"},
        {"7k/8/5K2/8/8/8/8/1Q6 w - -", 7, 0, 0, true, "a flight field and a mate in two whose defences give no check"},
    };
    for (const auto& c : kCases) {
        TQuickProblem p(c.Fen, c.Moves, c.Heur);
        EXPECT_EQ(DecideSafeMode(p.Root(), c.PawnOnly, nullptr), c.Expected) << c.What;
        EXPECT_EQ(p.Problem.SafeMode.load(), c.Expected ? 1 : 0) << c.What;
    }
}

// A black king shut in on the edge, watched by White's one bishop, with White's material below Black's: the
// rule weighs the material sums the heuristic choice stored for the position, not the board's own count.
TEST(SafeModeDecision, ShutInEdgeKingWeighsTheStoredMaterial)
{
    const struct { u16 White, Black; bool Expected; } kCases[] = {{3, 7, true}, {7, 3, false}, {7, 7, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.White * 100 + c.Black);
        TQuickProblem p("6rk/6pp/8/8/8/8/1B6/K7 w - -", 7, 0);
        p.State().ChoiceWhiteMaterial = c.White;
        p.State().ChoiceBlackMaterial = c.Black;
        EXPECT_EQ(DecideSafeMode(p.Root(), 0, nullptr), c.Expected);
    }
}

// The key-figure rule, White in check: only the checking rook and the king of Black's units can move (the
// pawn on e7 is blocked), and besides the key rook on h1 only the white king has a safe move after its step
// out of check, so the key figure is all that holds Black. With a movable black knight as well it is not.
TEST(SafeModeDecision, KeyFigureRuleCountsTheUnitsThatCanMove)
{
    const struct { const char* Fen; bool Expected; const char* What; } kCases[] = {
        {"r3k3/4p3/4P3/8/8/8/8/K6R w - -", true, "king and checker move, the pawn is blocked"},
        {"r3k3/4p3/4P3/7n/8/8/8/K6R w - -", false, "a black knight moves too"},
    };
    for (const auto& c : kCases) {
        TQuickProblem p(c.Fen, 7, SH_KEYWHITEFIGURE);
        ASSERT_GE(p.Root().WhiteKingChecker, 0) << c.What;
        p.State().KeyWhiteFigureField = (u8)MakeSquare(7, 0);
        EXPECT_EQ(DecideSafeMode(p.Root(), 0, nullptr), c.Expected) << c.What;
    }
}

TEST(SafeModeDecision, NothingToDecideInSafeModeOrWithFreeSeaSnakeFigures)
{
    TQuickProblem safe("7k/8/8/8/8/8/1n6/R3K3 w - -", 7, 0);
    safe.Problem.SafeMode = 1;
    EXPECT_FALSE(DecideSafeMode(safe.Root(), 0, nullptr));
    EXPECT_EQ(safe.Problem.SafeMode.load(), 1);

    TQuickProblem snake("7k/8/8/8/8/1p6/8/R3K3 w - -", 7, SH_SEASNAKE);
    snake.State().SeaSnakeFreeFigureCount = 1;
    EXPECT_FALSE(DecideSafeMode(snake.Root(), 0, nullptr));
    EXPECT_EQ(snake.Problem.SafeMode.load(), 0);
}

// The decision during a quick-mode solve switches that solve at once (its nodes read the problem's SafeMode
// as they go); the heuristics stay as they were, and the next solve starts in the mode the options give.
TEST(SafeModeDecision, SwitchesTheSolveUnderWay)
{
    const bool quick = EngineSettings.QuickMode.load();
    EngineSettings.QuickMode = true;
    TQuickProblem p("7k/8/8/8/8/8/1n6/R3K3 w - -", 7, 0);
    p.Problem.OptionFlags &= ~PO_SAFEMODE;
    p.Problem.SetSafeModeForSolve();
    ASSERT_EQ(p.Problem.SafeMode.load(), 0);
    const u32 heur = p.Root().Heur, params = p.Root().HeurParams;
    ASSERT_TRUE(DecideSafeMode(p.Root(), 0, nullptr));
    EXPECT_EQ(p.Problem.SafeMode.load(), 1) << "the solve under way kept quick mode";
    EXPECT_EQ(p.Root().Heur, heur);
    EXPECT_EQ(p.Root().HeurParams, params);
    EXPECT_FALSE(DecideSafeMode(p.Root(), 0, nullptr)) << "switched once, nothing more to switch";
    p.Problem.SetSafeModeForSolve();
    EXPECT_EQ(p.Problem.SafeMode.load(), 0) << "the next solve starts in the options' mode";
    EngineSettings.QuickMode = quick;
}

} // namespace
