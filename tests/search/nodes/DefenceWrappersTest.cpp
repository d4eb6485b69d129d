// The wrappers of the defence analysis' nodes (modes 1 and 2) against those of the ordinary search: the
// strict-edge re-search of a White node, the edge retry of a defender loop and the one-colour check with an
// extra black bishop give the mode-0 answers, and each leaves the board's heuristics, the strictness flag
// and the board as it found them.
#include <cstring>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// The mode is a template argument of the wrappers, so a test looping over modes at run time needs
// a switch to reach each instantiation. The second argument stays false throughout these tests.
template <int Mode>
TSearchResult RunEdge(TChessboard& board)
{
    return RunFindMateWithKeepKingOnTheEdge<Mode, false>(board);
}

// Any value other than the two defence modes falls through to the ordinary search, so a new mode
// needs its own case here or it would only be compared with itself.
TSearchResult RunEdgeOfMode(int mode, TChessboard& board)
{
    switch (mode) {
    case SM_DEFENCEROOT: return RunEdge<SM_DEFENCEROOT>(board);
    case SM_DEFENCE: return RunEdge<SM_DEFENCE>(board);
    default: return RunEdge<SM_SOLVE>(board);
    }
}

// The reference is a different function here, not a mode-0 instantiation of the same template: the
// ordinary search has its own edge retry.
TSearchResult RunRepliesOfMode(int mode, TChessboard& board)
{
    switch (mode) {
    case SM_DEFENCEROOT: return RunDefenderRepliesWithKeepKingOnTheEdge<SM_DEFENCEROOT, false>(board);
    case SM_DEFENCE: return RunDefenderRepliesWithKeepKingOnTheEdge<SM_DEFENCE, false>(board);
    default: return SearchDefenderRepliesWithEdgeRetry<false>(board);
    }
}

bool ExtraBishopOfMode(int mode, TChessboard& board)
{
    switch (mode) {
    case SM_DEFENCEROOT: return CheckFindMateWithExtraBlackBishop<SM_DEFENCEROOT, false>(board);
    case SM_DEFENCE: return CheckFindMateWithExtraBlackBishop<SM_DEFENCE, false>(board);
    default: return CheckFindMateWithExtraBlackBishop<SM_SOLVE, false>(board);
    }
}

// N is the number of moves the problem is set up with; a case need not be a mate in N, since the
// tests compare answers between modes.
struct TCase {
    const char* Fen;
    int N;
};

constexpr TCase kCases[] = {
    {"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2},       {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3},
    {"8/8/8/8/8/7K/2N5/1R4rk w - - 0 1", 3},     {"k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 2},
    {"1Q6/8/8/1K6/8/8/1p6/1k6 w - - 0 1", 3},    {"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 3},
    {"7k/5K2/6P1/8/8/8/8/8 w - - 0 1", 3},
};

TEST(DefenceWrappers, StrictEdgeRunGivesTheOrdinaryAnswer)
{
    int mates = 0;
    for (const TCase& c : kCases) {
        // Indexed by the mode itself, so the three mode constants have to stay within 0 to 2. Each
        // slot is filled before it is read, because a failed ASSERT leaves the test.
        int answers[3];
        for (const int mode : {SM_SOLVE, SM_DEFENCEROOT, SM_DEFENCE}) {
            // A new problem for each mode, so no run starts from the state a previous one left in
            // it.
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
            TChessboard& root = p.Root();
            const TChessboard before = root;
            // Gives the flag a known start, against which the check after the run is made.
            p.State().KeepKingOnTheEdgeStrict = 0;
            const TSearchResult r = RunEdgeOfMode(mode, root);
            // A negative result would read as "no mate" in the next line and could match the other
            // modes by accident, so it is ruled out first.
            EXPECT_GE(r, 0) << c.Fen << " mode " << mode;
            answers[mode] = r > 0;
            EXPECT_EQ(root.Heur, before.Heur) << c.Fen << " mode " << mode;
            EXPECT_EQ(root.HeurParams, before.HeurParams) << c.Fen << " mode " << mode;
            EXPECT_EQ(std::memcmp(root.Fields, before.Fields, 64), 0) << c.Fen << " mode " << mode;
            EXPECT_EQ(p.State().KeepKingOnTheEdgeStrict, 0) << c.Fen << " mode " << mode;
        }
        EXPECT_EQ(answers[SM_DEFENCEROOT], answers[SM_SOLVE]) << c.Fen;
        EXPECT_EQ(answers[SM_DEFENCE], answers[SM_SOLVE]) << c.Fen;
        // Counts mode 0 only: a case adds at most one, however many modes agree.
        mates += answers[SM_SOLVE];
    }
    // Three modes that always answered "no mate" would pass the equalities above; at least one
    // mate is required.
    EXPECT_GT(mates, 0);
}

// After every legal first move of each case, the defender loop's edge retry of each mode against the
// ordinary one and against plain exhaustive play.
TEST(DefenceWrappers, DefenderEdgeRetryGivesTheOrdinaryAnswer)
{
    int children = 0, mated = 0;
    for (const TCase& c : kCases) {
        std::vector<TMove> firstMoves;
        {
            // This problem serves only to list the moves; the list is copied out and outlives it.
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
            firstMoves = p.LegalFirstMoves();
        }
        for (const TMove& move : firstMoves) {
            bool answers[3];
            bool exhaustive = false;
            for (const int mode : {SM_SOLVE, SM_DEFENCEROOT, SM_DEFENCE}) {
                TSearchProblem p;
                std::string error;
                ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
                // Exhaustive play does not depend on the mode, so it is asked once per move.
                if (mode == SM_SOLVE) exhaustive = p.MatesByExhaustivePlay(move);
                TChessboard& child = CopyIntoChildSlot(p.Root());
                // The move maker takes a pointer to a mutable move, so it gets a copy and the
                // listed move stays const for the next mode.
                TMove m = move;
                ASSERT_TRUE(child.MakeWhiteMove(&m));
                // Read after the move is made: the wrapper has to restore what it was handed, not
                // what the root had.
                const u32 heur = child.Heur, params = child.HeurParams;
                p.State().KeepKingOnTheEdgeStrict = 0;
                const TSearchResult r = RunRepliesOfMode(mode, child);
                answers[mode] = r > 0;
                EXPECT_EQ(child.Heur, heur) << c.Fen << " " << MoveName(move) << " mode " << mode;
                EXPECT_EQ(child.HeurParams, params) << c.Fen << " " << MoveName(move) << " mode " << mode;
                EXPECT_EQ(p.State().KeepKingOnTheEdgeStrict, 0) << c.Fen << " " << MoveName(move) << " mode " << mode;
            }
            // Only mode 0 is held against exhaustive play; the defence modes are tied to it
            // through the next two comparisons.
            EXPECT_EQ(answers[SM_SOLVE], exhaustive) << c.Fen << " " << MoveName(move);
            EXPECT_EQ(answers[SM_DEFENCEROOT], answers[SM_SOLVE]) << c.Fen << " " << MoveName(move);
            EXPECT_EQ(answers[SM_DEFENCE], answers[SM_SOLVE]) << c.Fen << " " << MoveName(move);
            ++children;
            mated += answers[SM_SOLVE];
        }
    }
    EXPECT_GT(children, 50);
    EXPECT_GT(mated, 5);
}

// The one-colour check of every mode gives the same answer and leaves the node as it came.
TEST(DefenceWrappers, ExtraBishopCheckGivesTheOrdinaryAnswer)
{
    const char* fens[] = {"k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", "8/5P1k/5K2/8/8/8/8/8 w - - 0 1", "k7/8/1K6/8/8/8/8/7R w - - 0 1"};
    int checked = 0, mated = 0;
    for (const char* fen : fens) {
        for (const u8 colourMode : {1, 2}) {
            bool answers[3];
            for (const int mode : {SM_SOLVE, SM_DEFENCEROOT, SM_DEFENCE}) {
                TSearchProblem p;
                std::string error;
                ASSERT_TRUE(p.SetUp(fen, 2, error)) << error;
                TChessboard& root = p.Root();
                // Replaces just the one-colour bits and keeps the other mode flags. The value goes
                // in unshifted, and the read-back after the check expects the same 1 or 2.
                root.ModeFlags = (u8)((root.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | colourMode);
                // Taken after the flag is set, so it is the node exactly as the check receives it.
                const TChessboard start = root;
                answers[mode] = ExtraBishopOfMode(mode, root);
                EXPECT_EQ(std::memcmp(root.Fields, start.Fields, 64), 0) << fen << " mode " << mode;
                // Compared apart from the squares, so that an extra bishop left in this member
                // alone is noticed too.
                EXPECT_EQ(root.BlackBishops, start.BlackBishops) << fen << " mode " << mode;
                EXPECT_EQ(root.OneColourMode(), colourMode) << fen << " mode " << mode;
                EXPECT_EQ(root.Heur, start.Heur) << fen << " mode " << mode;
            }
            EXPECT_EQ(answers[SM_DEFENCEROOT], answers[SM_SOLVE]) << fen << " colour mode " << (int)colourMode;
            EXPECT_EQ(answers[SM_DEFENCE], answers[SM_SOLVE]) << fen << " colour mode " << (int)colourMode;
            mated += answers[SM_SOLVE];
            ++checked;
        }
    }
    // Three positions times two colour modes.
    EXPECT_EQ(checked, 6);
    EXPECT_GT(mated, 0);
    // With the line above, the six checks must include both answers, so a check that always says
    // yes or always says no fails.
    EXPECT_LT(mated, checked);
}

} // namespace
