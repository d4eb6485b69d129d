// The wrappers of the core search node: the strict-edge re-search leaves the board's heuristics as it found
// them and keeps only a mate; the one-colour check with an extra black bishop is the conjunction of the
// searches of its variants and leaves the board as it came.
#include <cstring>

#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "core/SpecialHeuristicNames.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TEST(FindMateWrappers, StrictEdgeRunRestoresTheHeuristicsAndKeepsOnlyAMate)
{
    const struct {
        const char* Fen;
        int N;
        bool Mate;
    } cases[] = {{"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, true}, {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, false}};
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        TChessboard& root = p.Root();
        const u32 heur = root.Heur, params = root.HeurParams;
        p.State().KeepKingOnTheEdgeStrict = 0;
        const TSearchResult r = RunFindMateWithKeepKingOnTheEdge<SM_SOLVE, false>(root);
        EXPECT_EQ(r > 0, c.Mate) << c.Fen;
        EXPECT_GE(r, 0) << c.Fen;
        EXPECT_EQ(root.Heur, heur);
        EXPECT_EQ(root.HeurParams, params);
        EXPECT_EQ(p.State().KeepKingOnTheEdgeStrict, 0);
        EXPECT_EQ(p.State().StrictEdgeRunCount, 0);
    }
}

// Each colour's variants searched one by one with the plain node give the wrapper's answer.
TEST(FindMateWrappers, ExtraBishopCheckIsTheConjunctionOfItsVariants)
{
    const char* fens[] = {"k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", "8/5P1k/5K2/8/8/8/8/8 w - - 0 1", "k7/8/1K6/8/8/8/8/7R w - - 0 1"};
    int checked = 0, mated = 0;
    for (const char* fen : fens) {
        for (const u8 mode : {1, 2}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(fen, 2, error)) << error;
            TChessboard& root = p.Root();
            const TChessboard start = root;
            int firstFailing = -1;
            for (int sq = 0; sq < 64 && firstFailing < 0; ++sq) {
                if (SquareColour(sq) != (mode == 1 ? 0 : 1) || start.Fields[sq] != EMPTY) continue;
                root = start;
                root.Fields[sq] = BBISHOP;
                ++root.BlackBishops;
                p.Problem.TemporaryRegister->Clear(0, false);
                if (FindMate<SM_SOLVE, false>(root, true) < 1) firstFailing = sq;
            }
            root = start;
            root.ModeFlags = (u8)((root.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | mode);
            p.Problem.TemporaryRegister->Clear(0, false);
            const bool all = CheckFindMateWithExtraBlackBishop<SM_SOLVE, false>(root);
            EXPECT_EQ(all, firstFailing < 0) << fen << " mode " << (int)mode;
            // Both answers leave the node as it came: no extra bishop, the one-colour mode in force, the
            // last move untouched.
            EXPECT_EQ(std::memcmp(root.Fields, start.Fields, 64), 0) << fen << " mode " << (int)mode;
            EXPECT_EQ(root.BlackBishops, start.BlackBishops) << fen;
            EXPECT_EQ(root.OneColourMode(), mode) << fen;
            EXPECT_EQ(root.LastMove.From, start.LastMove.From) << fen;
            EXPECT_EQ(root.LastMove.To, start.LastMove.To) << fen;
            mated += all ? 1 : 0;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
    EXPECT_GT(mated, 0);
    EXPECT_LT(mated, checked);
}

} // namespace
