// The chess core's hook table: every program that links the engine has the search's routines
// installed before main, and an empty table answers so that nothing is cut (slower, never wrong).
#include <gtest/gtest.h>

#include <string>

#include "core/ChessCoreHooks.h"
#include "search/boardtests/EndgameDrawPredicates.h"
#include "search/probes/HeuristicHooks.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "tests/rules/RulesTestSupport.h"

namespace {

// Empties the table for one test and puts the installed routines back, also when an assertion fails.
class TEmptyHookTable {
public:
    TEmptyHookTable() : Saved(ChessCoreHooks) { ChessCoreHooks = {}; }
    ~TEmptyHookTable() { ChessCoreHooks = Saved; }
    TEmptyHookTable(const TEmptyHookTable&) = delete;
    TEmptyHookTable& operator=(const TEmptyHookTable&) = delete;

private:
    TChessCoreHooks Saved;
};

// Black's move made with the search's maker on the ply-stack slot below the root.
int BlackMoveResult(TChessboard& root, const char* from, const char* to)
{
    TChessboard* child = root.PlyStack->ChildSlot(root.PliesLeft);
    *child = root;
    child->Parent = &root;
    TMove move{Sq(from), Sq(to), 0, 0};
    return child->MakeBlackMove(&move, false);
}

} // namespace

TEST(ChessCoreHooks, TheSearchRoutinesAreInstalledBeforeMain)
{
    EXPECT_EQ(ChessCoreHooks.HasWhiteMateInTwo, &HasWhiteMateInTwo);
    EXPECT_EQ(ChessCoreHooks.ComputeHeurParams, &ComputeHeurParams);
    EXPECT_EQ(ChessCoreHooks.DetectSingleQueenMate, &DetectSingleQueenMate);
    EXPECT_EQ(ChessCoreHooks.CollectBlockingUnitSquares, &CollectBlockingUnitSquares);
    EXPECT_EQ(ChessCoreHooks.CheckKeyWhiteFigureAfterBlackMove, &CheckKeyWhiteFigureAfterBlackMove);
    EXPECT_EQ(ChessCoreHooks.IsFigureFromBlackPawn, &IsFigureFromBlackPawn);
    EXPECT_EQ(ChessCoreHooks.IsLightWhiteMaterialUnableToMate, &IsLightWhiteMaterialUnableToMate);
    EXPECT_EQ(ChessCoreHooks.AreWhitePawnsTooSlowToPromote, &AreWhitePawnsTooSlowToPromote);
    EXPECT_EQ(ChessCoreHooks.IsKingAndPawnVersusKingDraw, &IsKingAndPawnVersusKingDraw);
    EXPECT_EQ(ChessCoreHooks.IsWrongBishopRookPawnDraw, &IsWrongBishopRookPawnDraw);
}

// Two knights against a rook with no mate in two: the installed probe fails and the Black move is
// answered -1; without the probe nothing is proven and the move is kept.
TEST(ChessCoreHooks, WithoutTheMateProbeTheDrawTestCutsNothing)
{
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("7k/8/5N2/4NK2/r7/P7/8/8 b - -", 8, error)) << error;
    EXPECT_EQ(BlackMoveResult(position.Root(), "a4", "a3"), -1);
    TEmptyHookTable empty;
    EXPECT_EQ(BlackMoveResult(position.Root(), "a4", "a3"), 1);
}
