// A solve of a position reached on the board after some moves: White's moves that still mate within the plies
// left are exactly the keys of that position set up as a problem of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "problems/ProblemContext.h"
#include "solving/run/PositionSolve.h"
#include "tests/solving/SolveTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

// Plays the moves (from-to pairs, White first) in the ply stack of the start board; the last board made.
TChessboard* PlayFromStart(TProblemContext& problem, const std::vector<std::pair<const char*, const char*>>& moves)
{
    TChessboard* board = problem.StartBoard;
    for (const auto& [from, to] : moves) {
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        *child = *board;
        child->Parent = board;
        TMove move{Sq(from), Sq(to), 0, 0};
        const bool bMade = board->IsWhiteToMove() ? child->MakeWhiteMoveForGUI(&move) : child->MakeBlackMoveForGUI(&move) == 1;
        if (!bMade) return nullptr;
        board = child;
    }
    return board;
}

std::vector<std::string> KeysOfOwnProblem(const std::string& fen, int n)
{
    TDriverProblem reference;
    std::string error;
    EXPECT_TRUE(reference.SetUp(fen, n, true, true, error)) << error;
    reference.Solve();
    return reference.KeyNames();
}

struct TLaterCase {
    const char* startFen;
    int moves;
    std::vector<std::pair<const char*, const char*>> played;
    const char* laterFen;  // the position after the moves, White to move
};

TEST(PositionSolve, ALaterPositionHasTheKeysOfItsOwnShorterProblem)
{
    const TLaterCase cases[] = {
        {"8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, {{"h1", "h3"}, {"c3", "b2"}}, "8/8/8/8/R7/7R/1k6/4K3 w - - 0 1"},
        {"8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, {{"h1", "h3"}, {"c3", "c2"}}, "8/8/8/8/R7/7R/2k5/4K3 w - - 0 1"},
    };
    for (const TLaterCase& c : cases) {
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.startFen, c.moves, true, true, error)) << error;
        TChessboard* later = PlayFromStart(problem.Problem(), c.played);
        ASSERT_NE(later, nullptr) << c.startFen;
        ASSERT_TRUE(IsLaterPositionWithWhiteToMove(problem.Problem(), later));
        const u16 rootPlies = later->RootPliesLeft;
        TRunOutcome outcome;
        const TSolveResult result = RunPositionSolve(problem.Problem(), *later, outcome);
        const std::vector<std::string> keys = SortedMoveNames(result.KeyMoves);
        EXPECT_EQ(later->RootPliesLeft, rootPlies) << "the board's root mark comes back";
        EXPECT_EQ(keys, KeysOfOwnProblem(c.laterFen, c.moves - 1)) << c.laterFen;
        EXPECT_FALSE(keys.empty()) << c.laterFen;
    }
}

TEST(PositionSolve, TheStartBoardAndBlackToMoveAreNoLaterWhitePosition)
{
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, true, true, error)) << error;
    EXPECT_FALSE(IsLaterPositionWithWhiteToMove(problem.Problem(), problem.Problem().StartBoard));
    TChessboard* afterWhite = PlayFromStart(problem.Problem(), {{"h1", "h3"}});
    ASSERT_NE(afterWhite, nullptr);
    EXPECT_FALSE(IsLaterPositionWithWhiteToMove(problem.Problem(), afterWhite));
    TRunOutcome outcome;
    EXPECT_THROW(RunPositionSolve(problem.Problem(), *afterWhite, outcome), std::string);
}

}  // namespace
