// The single-depth search: its depth bound, and the bookkeeping and node count it leaves as it found them.
#include <gtest/gtest.h>

#include "search/probes/SingleDepthSearch.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TDepthCase {
    const char* Fen;
    int N;           // moves the position is given
    bool Mates;      // within min(9 plies, its plies)
};

const TDepthCase DepthCases[] = {
    {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 6, true},   // mate in one, found at depth 9
    {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 1, true},   // one ply only
    {"8/8/8/8/8/8/5K1k/Q7 w - - 0 1", 1, true},    // Qh8 mates
    {"7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 1, false},   // a mate in two asked with one ply
};

TEST(SingleDepthSearch, SearchesOneDepthAndPutsEverythingBack)
{
    for (const TDepthCase& c : DepthCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        TChessboard& root = p.Root();
        TSearchStateData& s = p.State();
        const TChessboard before = root;
        s.DeepeningNesting = 1;
        s.DepthReduction = 3;
        s.AdditionalMovesAllowance = 0;
        p.Problem.NodeCounter.store(1000);
        if (c.N == 1) {
            TChessboard plain = root;
            EXPECT_EQ(DoesWhiteMateByExhaustivePlay(plain), c.Mates) << c.Fen;
        }
        EXPECT_EQ(SingleDepthSearch<9>(root), c.Mates) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0) << c.Fen;
        EXPECT_EQ(s.DeepeningNesting, 1);
        EXPECT_EQ(s.DepthReduction, 3);
        EXPECT_EQ(s.AdditionalMovesAllowance, 0);
        EXPECT_EQ(p.Problem.NodeCounter.load(), 1000u) << c.Fen;
    }
}

} // namespace
