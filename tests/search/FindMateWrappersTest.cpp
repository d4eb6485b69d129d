// The wrappers of the core search node: the strict-edge re-search leaves the board's heuristics as it found
// them and keeps only a mate; the one-colour check with an extra black bishop is the conjunction of the
// searches of its variants and leaves the board in the variant it ended on, which the node searches on
// before it gives its caller the board back.
#include <cstring>
#include <vector>

#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/probes/HeuristicHooks.h"
#include "search/shortsearches/PositionPredicateServices.h"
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
        const u8 runs = p.State().EdgeRunCount;
        const TSearchResult r = RunFindMateWithKeepKingOnTheEdge<SM_SOLVE, false>(root);
        EXPECT_EQ(r > 0, c.Mate) << c.Fen;
        EXPECT_GE(r, 0) << c.Fen;
        EXPECT_EQ(root.Heur, heur);
        EXPECT_EQ(root.HeurParams, params);
        EXPECT_EQ(p.State().KeepKingOnTheEdgeStrict, 0);
        EXPECT_EQ(p.State().EdgeRunCount, runs);
    }
}

// The variant squares of a one-colour mode in the order the check tries them: a1's colour for mode 1, the
// other for mode 2, rank by rank and by file within a rank.
std::vector<int> VariantSquares(u8 mode)
{
    std::vector<int> squares;
    for (int sq = 0; sq < 64; ++sq)
        if (SquareColour(sq) == (mode == 1 ? 0 : 1)) squares.push_back(sq);
    return squares;
}

// Each colour's variants searched one by one with the plain node give the wrapper's answer. A failed variant
// stays on the board for the node to search on (the bishop on its square and in the bishop count, the last
// move on that square, the one-colour mode back); when every variant mates the board holds the last one.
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
            const std::vector<int> squares = VariantSquares(mode);
            ASSERT_EQ(squares.size(), 32u);
            int firstFailing = -1;
            for (const int sq : squares) {
                if (start.Fields[sq] != EMPTY) continue;
                root = start;
                root.Fields[sq] = BBISHOP;
                ++root.BlackBishops;
                p.Problem.TemporaryRegister->Clear(0, false);
                if (FindMate<SM_SOLVE, false>(root, true) < 1) {
                    firstFailing = sq;
                    break;
                }
            }
            root = start;
            root.ModeFlags = (u8)((root.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | mode);
            p.Problem.TemporaryRegister->Clear(0, false);
            const bool all = CheckFindMateWithExtraBlackBishop<SM_SOLVE, false>(root);
            EXPECT_EQ(all, firstFailing < 0) << fen << " mode " << (int)mode;
            const int last = all ? squares.back() : firstFailing;
            TChessboard expected = start;
            if (expected.Fields[last] == EMPTY) {
                expected.Fields[last] = BBISHOP;
                ++expected.BlackBishops;
            }
            EXPECT_EQ(std::memcmp(root.Fields, expected.Fields, 64), 0) << fen << " mode " << (int)mode;
            EXPECT_EQ(root.BlackBishops, expected.BlackBishops) << fen << " mode " << (int)mode;
            EXPECT_EQ(root.LastMove.From, last) << fen << " mode " << (int)mode;
            EXPECT_EQ(root.LastMove.To, last) << fen << " mode " << (int)mode;
            EXPECT_EQ(root.OneColourMode(), all ? 0 : mode) << fen << " mode " << (int)mode;
            mated += all ? 1 : 0;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
    EXPECT_GT(mated, 0);
    EXPECT_LT(mated, checked);
}

// A White node in one-colour mode whose knight does not guard the black king's neighbourhood runs the check
// and, when a variant fails, searches that variant; its caller gets its board back as it passed it, and a
// node whose every variant mates answers mate.
TEST(FindMateWrappers, NodeOfTheExtraBishopCheckGivesItsCallerItsBoardBack)
{
    const struct {
        const char* Fen;
        u8 Mode;
    } cases[] = {{"k7/2K5/8/8/8/8/8/1Q4N1 w - - 0 1", 1}, {"k7/2K5/8/8/8/8/8/1Q4N1 w - - 0 1", 2},
                 {"k7/8/1K6/8/8/8/8/6NR w - - 0 1", 1},   {"k7/8/1K6/8/8/8/8/6NR w - - 0 1", 2}};
    int failing = 0;
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 2, error)) << error;
        TChessboard& root = p.Root();
        root.ModeFlags = (u8)((root.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | c.Mode);
        root.HeurParams = ComputeHeurParams(root);
        ASSERT_FALSE(DoWhiteKnightsGuardFieldsNearBlackKing(root)) << c.Fen;
        const TChessboard start = root;
        TChessboard probe = start;
        p.Problem.TemporaryRegister->Clear(0, false);
        const bool all = CheckFindMateWithExtraBlackBishop<SM_SOLVE, false>(probe);
        failing += all ? 0 : 1;
        p.Problem.TemporaryRegister->Clear(0, false);
        const TSearchResult r = FindMate<SM_SOLVE, false>(root, true);
        if (all) EXPECT_EQ(r, SR_MATE) << c.Fen << " mode " << (int)c.Mode;
        EXPECT_EQ(std::memcmp(root.Fields, start.Fields, 64), 0) << c.Fen << " mode " << (int)c.Mode;
        EXPECT_EQ(root.BlackBishops, start.BlackBishops) << c.Fen;
        EXPECT_EQ(root.OneColourMode(), c.Mode) << c.Fen;
        EXPECT_EQ(root.LastMove.From, start.LastMove.From) << c.Fen;
        EXPECT_EQ(root.LastMove.To, start.LastMove.To) << c.Fen;
        EXPECT_EQ(root.Heur, start.Heur) << c.Fen;
        EXPECT_EQ(root.HeurParams, start.HeurParams) << c.Fen;
    }
    EXPECT_GT(failing, 0) << "no case searched a failed variant";
}

} // namespace
