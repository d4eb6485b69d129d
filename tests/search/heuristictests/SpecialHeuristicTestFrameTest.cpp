// The frame of the position test of the special heuristics: the nesting count of the thread, the prune
// reason that only the logging test writes, and the verdicts with no section pruning.
#include <gtest/gtest.h>

#include "core/SpecialHeuristicNames.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TEST(SpecialHeuristicTestFrame, KeepsAndLeavesTheThreadAsItWas)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, error)) << error;
    TSearchStateData& d = p.State();
    TChessboard& b = p.Root();
    const u32 everyHeuristic = 0xFFFFFFFFu & ~(0x100u | 0x10000000u | 0x20000000u);
    for (const u32 heur : {0u, (u32)SH_AREKINGSNEAR, everyHeuristic}) {
        for (const u16 plies : {(u16)5, (u16)0}) {
            b.Heur = heur;
            b.PliesLeft = plies;
            d.SpecialHeuristicsTestDepth = 3;  // as inside two nested tests
            d.LastPruneReason = 12345;
            TMove move{Sq("h1"), Sq("h8"), 0, 0};
            EXPECT_EQ(CheckSpecialHeuristics<false>(b, &move), SHV_KEEP) << std::hex << heur;
            EXPECT_EQ(CheckSpecialHeuristics<true>(b, nullptr), SHV_KEEP) << std::hex << heur;
            EXPECT_EQ(d.SpecialHeuristicsTestDepth, 3);
            EXPECT_EQ(d.LastPruneReason, 12345);
            EXPECT_EQ(move.Promotion, 0);
            EXPECT_EQ(b.Heur, heur);
        }
    }
}

// The sections run in their order and a keep at once ends the test: Black's knight takes the bishop d3 and
// escapes to the middle, which the capture-knight section prunes, but the lost-figures section before it
// sees Rh8 mate and keeps the position, so the later section is never asked.
TEST(SpecialHeuristicTestFrame, AnEarlyKeepHidesTheLaterSections)
{
    const struct {
        u32 Heur;
        TSpecialHeuristicsVerdict Expected;
        i32 Reason;
    } cases[] = {
        {SH_CAPTUREKNIGHT, SHV_PRUNE, (i32)SH_CAPTUREKNIGHT},
        {SH_CAPTUREKNIGHT | SH_DONTLOSEANYFIGURES, SHV_KEEP, 0},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("k7/8/1K6/2n5/8/3B4/8/7R w - - 0 1", 3, error)) << error;
        p.Problem.SafeMode = 0;
        TChessboard* board = PlayLine(p.Root(), {"h1h2", "c5d3"});
        ASSERT_NE(board, nullptr);
        for (TChessboard* b = board; b; b = b->Parent) b->Heur = c.Heur;
        p.State().LastPruneReason = 0;
        EXPECT_EQ((int)CheckSpecialHeuristics<true>(*board, nullptr), (int)c.Expected) << std::hex << c.Heur;
        EXPECT_EQ(p.State().LastPruneReason, c.Reason) << std::hex << c.Heur;
        EXPECT_EQ(p.State().SpecialHeuristicsTestDepth, 0);
    }
}

// Both readings of the verdict byte: signed callers prune above 0, the others reject any non-zero value;
// the undecided keep is 255 unsigned.
TEST(SpecialHeuristicTestFrame, VerdictBytes)
{
    EXPECT_EQ((u8)SHV_KEEP_UNDECIDED, 255);
    EXPECT_FALSE(SHV_KEEP_UNDECIDED > 0);
    EXPECT_TRUE(SHV_PRUNE > 0 && SHV_PRUNE_MATERIAL > 0);
}

} // namespace
