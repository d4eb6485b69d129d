// The table through which the folders below the search nodes run the search again: every entry they call is
// installed before main, and a call through the table answers as the routine it stands for.
#include "search/nodes/FindMate.h"
#include "search/searchstate/SearchRecursion.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TEST(SearchRecursion, EveryEntryTheLowerFoldersCallIsInstalled)
{
    const TSearchRecursionHooks& t = SearchRecursionHooks;
    for (int mode = 0; mode < SearchModeCount; ++mode) {
        EXPECT_NE(t.FindMateNoRegister[mode], nullptr) << mode;
        for (int log = 0; log < 2; ++log) {
            EXPECT_NE(t.FindMate[mode][log], nullptr) << mode << log;
            EXPECT_NE(t.SearchDefenderReplies[mode][log], nullptr) << mode << log;
        }
    }
    EXPECT_NE(t.FilterAndOrderDefenderReplies[0][1][0], nullptr);
    EXPECT_NE(t.FilterAndOrderDefenderReplies[2][1][0], nullptr);
    EXPECT_NE(t.FilterAndOrderReducedReplies, nullptr);
    EXPECT_NE(t.CheckSpecialHeuristics[0], nullptr);
    EXPECT_NE(t.CheckSpecialHeuristics[1], nullptr);
    EXPECT_NE(t.PrepareWhiteMoveList, nullptr);
    EXPECT_NE(t.ForcedMateStepLevel3, nullptr);
    EXPECT_NE(t.ForcedMateStepChecksOnly, nullptr);
}

// The same position searched directly and through the table: the same verdict, whether it mates or not.
TEST(SearchRecursion, ACallThroughTheTableAnswersAsTheNodeItself)
{
    const struct {
        const char* Fen;
        int N;
        bool Mate;
    } cases[] = {{"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, true}, {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, false}};
    for (const auto& c : cases) {
        TSearchResult direct = 0, table = 0;
        for (const bool viaTable : {false, true}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
            TSearchResult& r = viaTable ? table : direct;
            r = viaTable ? SearchRecursion::FindMate<SM_SOLVE, false>(p.Root(), true) : FindMate<SM_SOLVE, false>(p.Root(), true);
        }
        EXPECT_EQ(table, direct) << c.Fen;
        EXPECT_EQ(table == SR_MATE, c.Mate) << c.Fen;
    }
}

}  // namespace
