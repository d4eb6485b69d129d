// The depth-limited mate search pair against exact answers on seeded positions: every proof must be a
// mate of the exact search, every refutation without doubt must be a position the exact search cannot
// mate; anything else has to be reported as doubtful. A stop never reads as a proof.
#include "search/probes/DepthLimitedMateSearch.h"

#include "problems/ProblemContext.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/lookaheads/TrialSearches.h"
#include "tests/search/nodes/LookAheadTestSupport.h"

namespace {

struct TTally {
    int Proved = 0, Refuted = 0, Doubtful = 0;
};

// Depth d searches d + 1 plies: the problem is a mate in d / 2 + 1.
void CompareWithExactSearch(unsigned seed, u16 depth, int perMaterial, bool exhaustive)
{
    std::mt19937 random(seed);
    TTally t;
    for (const char* men : LookAheadMaterials) {
        for (int i = 0; i < perMaterial; ++i) {
            TSearchProblem p;
            ASSERT_TRUE(SetUpRandomProblem(p, random, men, depth / 2 + 1));
            const std::string what = FieldsText(p.Root()) + " depth " + std::to_string(depth);
            TChessboard copy = p.Root();
            const u8 r = FindMateAtDepth(copy, depth);
            const bool mate = exhaustive ? DoesWhiteMateByExhaustivePlay(p.Root())
                                         : FindMate<SM_SOLVE, false>(p.Root(), true) == SR_MATE;
            ASSERT_LE(r, DLS_REFUTED) << what << ": nothing stopped the search, yet it answered " << (int)r;
            if (r == DLS_PROVED) {
                EXPECT_TRUE(mate) << what << ": proved, but the exact search finds no mate";
                ++t.Proved;
            } else if (r == DLS_REFUTED) {
                EXPECT_FALSE(mate) << what << ": refuted without doubt, but White mates";
                ++t.Refuted;
            } else {
                ++t.Doubtful;
            }
        }
    }
    std::printf("depth %d: %d proved, %d refuted, %d doubtful\n", depth, t.Proved, t.Refuted, t.Doubtful);
    EXPECT_GT(t.Proved, 0);
    EXPECT_GT(t.Refuted, 0);
}

TEST(DepthLimitedMateSearch, AgreesWithExhaustivePlayAtDepthTwo) { CompareWithExactSearch(4170u, 2, 40, true); }

TEST(DepthLimitedMateSearch, AgreesWithTheCoreSearchAtDepthFour) { CompareWithExactSearch(4171u, 4, 30, false); }

// The deepening probe of the position predicates and the reply filters runs this search: a mate it reports
// must be one the core search finds within the plies of its last depth.
TEST(DepthLimitedMateSearch, DeepeningProbeProvesOnlyExactMates)
{
    std::mt19937 random(4172u);
    int proved = 0;
    for (const char* men : LookAheadMaterials) {
        for (int i = 0; i < 12; ++i) {
            TSearchProblem p;
            ASSERT_TRUE(SetUpRandomProblem(p, random, men, 3));
            TChessboard copy = p.Root();
            if (FindMateByIterativeDeepening(copy, 2, 4, false) != MateProbeMate) continue;
            ++proved;
            EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), true)), SR_MATE) << FieldsText(p.Root()) << ": a false proof of the probe";
        }
    }
    EXPECT_GT(proved, 0);
}

// The probes' deepening ends at its first depth without a mate; the heuristic choice's trial goes on to
// the depth it asked for. Rook and king mate in three here, not in two.
TEST(DepthLimitedMateSearch, ProbeDeepeningEndsAtItsFirstFailedDepth)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("1k6/8/8/2K5/8/8/8/7R w - -", 3, error)) << error;
    TChessboard probe = p.Root();
    EXPECT_EQ(FindMateByIterativeDeepening(probe, 2, 4, false), MateProbeNothing) << "the probe searched on after depth 2";
    TChessboard trial = p.Root();
    EXPECT_EQ(FindMateByIterativeDeepening(trial, 2, 4, false, TDeepeningEnd::AtLastDepth), MateProbeMate);
    TChessboard deeper = p.Root();
    EXPECT_EQ(FindMateByIterativeDeepening(deeper, 4, 4, false), MateProbeMate);
}

// At the last Black level an escape from the mate in one refutes White's move: with no special heuristic
// in force the heuristics test passes the position, and the escape used to be passed over.
TEST(DepthLimitedMateSearch, EscapeAtLastBlackLevelRefutes)
{
    TSearchProblem q;
    std::string error;
    // Black's only move Kg8 leaves the rook on g1 no mate in one.
    ASSERT_TRUE(q.SetUp("7k/8/6K1/8/8/8/8/6R1 b - -", 2, error)) << error;
    TChessboard black = q.Root();
    EXPECT_EQ(CheckBlackRepliesAtDepth(black, 1), DLS_REFUTED);
    // With a rook on a1 instead, Kg8 is met by Ra8 mate: every reply is answered.
    TSearchProblem r;
    ASSERT_TRUE(r.SetUp("7k/8/6K1/8/8/8/8/R7 b - -", 2, error)) << error;
    TChessboard answered = r.Root();
    EXPECT_EQ(CheckBlackRepliesAtDepth(answered, 1), DLS_PROVED);
}

// A stop on entry of the Black node, or before White's first move, proves nothing.
TEST(DepthLimitedMateSearch, StopIsNeverAProof)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/6K1/8/8/8/8/R7 w - -", 1, error)) << error;
    ASSERT_TRUE(DoesWhiteMateByExhaustivePlay(p.Root()));
    p.Problem.SolveState.StopAllThreads();
    TChessboard white = p.Root();
    EXPECT_EQ(FindMateAtDepth(white, 2), DLS_STOPPED);
    TChessboard& child = *p.Root().PlyStack->ChildSlot(p.Root().PliesLeft);
    child = p.Root();
    child.Parent = &p.Root();
    // 1. Kf6 is no mate in two (Kh7 escapes), so a 0 here would be a false proof.
    TMove quiet{Sq("g6"), Sq("f6"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&quiet));
    EXPECT_EQ(CheckBlackRepliesAtDepth(child, 1), DLS_STOPPED);
}

// A quick trial search of the heuristic choice reads the deepening so: it passes on a mate the search
// proves within its depth and on a mate in one (which the deepening's pre-test leaves to the trial), and
// fails where nothing short is proved.
TEST(DepthLimitedMateSearch, TrialSearchPassesOnAProvedMate)
{
    const struct { const char* Fen; bool Passes; const char* What; } kCases[] = {
        {"7k/8/5K2/8/8/8/8/6R1 w - -", true, "mate in two (Kf7 and Rh1)"},
        {"7k/8/6K1/8/8/8/8/R7 w - -", true, "mate in one (Ra8)"},
        {"7k/8/8/8/8/8/8/K5R1 w - -", false, "king and rook from afar: no mate within five plies"},
    };
    for (const auto& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        TTrialSearchCache cache;
        TChessboard& b = p.Root();
        EXPECT_EQ(PassesQuickTrialSearch(b, &cache, 4), c.Passes) << c.What;
        EXPECT_EQ(cache.at({b.Heur, b.HeurParams}).bFound, c.Passes ? 1 : 0) << c.What;
    }
}

} // namespace
