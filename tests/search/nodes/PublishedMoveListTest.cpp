// The move lists the search publishes for each ply (read by the progress panel's moves box) live in the frames
// of the nodes that publish them: once a search has returned, no ply of its stack may still point into one.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/SingleQueenMateFields.h"
#include "search/probes/DepthLimitedMateSearch.h"
#include "search/nodes/FindMate.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/quickmates/LookAheadSearches.h"
#include "search/driver/SolveProblem.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/quickermate/ProblemMoveRecords.h"
#include "searchthreads/MultithreadedSolve.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/search/SingleQueenTestSupport.h"

namespace {

// The plies of the stack that still hold a list, as "ply:count" words.
std::string PliesStillPublished(const TSearchStateData& s)
{
    std::string text;
    for (int p = 0; p < PlyStackSlots; ++p)
        if (s.MoveList[p] || s.MoveCount[p]) text += " " + std::to_string(p) + ":" + std::to_string(s.MoveCount[p]);
    return text;
}

struct TPublisherCase {
    const char* Name;
    const char* Fen;
    int N;
    std::function<void(TSearchProblem&)> Run;
};

// Each publisher on a position where it searches lists at several plies (a mate in three, where the nodes
// below the root publish too); the single-queen level search on its own kind of ending.
const TPublisherCase PublisherCases[] = {
    {"FindMate and the defender nodes", "k1K5/8/2P5/1N6/8/8/8/8 w - - 0 1", 3,
     [](TSearchProblem& p) { (void)FindMate<SM_SOLVE, false>(p.Root(), false); }},
    {"look-ahead attacker search", "k1K5/8/2P5/1N6/8/8/8/8 w - - 0 1", 3,
     [](TSearchProblem& p) { (void)LookAheadAttackerSearch(p.Root(), 3); }},
    {"depth-limited mate search", "k1K5/8/2P5/1N6/8/8/8/8 w - - 0 1", 3,
     [](TSearchProblem& p) { (void)FindMateAtDepth(p.Root(), 3); }},
    {"solve driver", "k1K5/8/2P5/1N6/8/8/8/8 w - - 0 1", 3,
     [](TSearchProblem& p) {
         TKeyMoveList keys;
         p.Problem.SolveState.BeginSolve();
         (void)SolveProblem<false>(&p.Root(), p.Root().PliesLeft, &keys, false, false, false, false, false);
     }},
    {"multithreaded solve driver", "k1K5/8/2P5/1N6/8/8/8/8 w - - 0 1", 3,
     [](TSearchProblem& p) {
         TKeyMoveList keys;
         p.Problem.Threads = 3;
         p.Problem.SolveState.BeginSolve();
         (void)SolveMultithreaded<false>(&p.Root(), p.Root().PliesLeft, &keys, false);
     }},
    {"single-queen level search", "6k1/8/5K2/8/8/8/8/Q7 w - - 0 1", 3,
     [](TSearchProblem& p) {
         ArmSingleQueenLevelSearch(p);
         TKeyMoveList found;
         (void)RunSingleQueenMateLevelSearch(p.Root(), found);
     }},
};

TEST(PublishedMoveLists, EveryPublisherTakesItsListBack)
{
    for (const TPublisherCase& c : PublisherCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << c.Name << ": " << error;
        p.Root().PlyStack->SearchState.ResetPlyArrays();
        c.Run(p);
        EXPECT_EQ(PliesStillPublished(p.State()), "") << c.Name;
    }
}

// A search nested at the ply of a node further out (a probe on the node's own board) hands the ply back with
// the outer node's list, not empty.
TEST(PublishedMoveLists, NestedPublicationGivesBackTheOuterList)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k1K5/8/2P5/1N6/8/8/8/8 w - - 0 1", 3, error)) << error;
    TSearchStateData& s = p.State();
    p.Root().PlyStack->SearchState.ResetPlyArrays();
    TMove outer[2]{}, inner[3]{};
    {
        TPublishedMoveList outerList(s, 5);
        outerList.Publish(outer, 2);
        {
            TPublishedMoveList innerList(s, 5);
            innerList.Publish(inner, 3);
            EXPECT_EQ(s.MoveList[5], inner);
        }
        EXPECT_EQ(s.MoveList[5], outer);
        EXPECT_EQ(s.MoveCount[5], 2);
    }
    EXPECT_EQ(PliesStillPublished(s), "");
}

} // namespace
