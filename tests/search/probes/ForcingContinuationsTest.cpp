// Forcing White continuations: a forcing line the search reports is a mate by plain play; tables
// for the safe-check mate search, the covering check and the safe moves of one black figure.
#include "problems/ProblemContext.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/probes/ForcingContinuations.h"
#include "search/quickmates/MaterialGainSearches.h"
#include "search/kingwalks/QueenManoeuvreSearch.h"
#include "tests/search/LinePlayTestSupport.h"

namespace {

TEST(ForcingContinuations, ReportedLinesAreMatesByPlay)
{
    std::mt19937 random(2152);
    const char* materials[] = {"QR", "RR", "QB", "QN", "QRp", "RBN", "QRbp"};
    int found = 0;
    for (const char* men : materials)
        for (int i = 0; i < 120; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 5));
            TChessboard& b = position.Root();
            const TChessboard before = b;
            const bool forcing = HasForcingWhiteContinuation(b, 255);
            ASSERT_EQ(0, memcmp(&before, &b, sizeof b)) << "the board was changed: " << FieldsText(b);
            if (!forcing) continue;
            ++found;
            auto roomy = WithPlies(b, 5);
            EXPECT_TRUE(HasMateWithinByPlay(roomy->Root(), 2)) << FieldsText(b);
        }
    EXPECT_GT(found, 20);
}

TEST(ForcingContinuations, EdgeCases)
{
    // One ply left: false even though Qb7 mates.
    TFenBoard last("k7/8/1K6/8/8/8/8/1Q6 w - -", 1);
    EXPECT_FALSE(HasForcingWhiteContinuation(*last, 255));
    TFenBoard roomy("k7/8/1K6/8/8/8/8/1Q6 w - -", 5);
    EXPECT_TRUE(HasForcingWhiteContinuation(*roomy, 255));
    // A mate in one is taken at depths one and two without a candidate list; depth 0 never.
    EXPECT_TRUE(CanWhiteMateWithSafeChecksWithinDepth(*roomy, 2));
    EXPECT_TRUE(CanWhiteMateWithSafeChecksWithinDepth(*roomy, 1));
    EXPECT_FALSE(CanWhiteMateWithSafeChecksWithinDepth(*roomy, 0));
    // No check at all: nothing at any depth.
    TFenBoard blocked("k7/p7/P7/8/8/8/8/7K w - -", 5);
    EXPECT_FALSE(CanWhiteMateWithSafeChecksWithinDepth(*blocked, 1));
    EXPECT_FALSE(CanWhiteMateWithSafeChecksWithinDepth(*blocked, 3));
}

TEST(ForcingContinuations, SafeCheckCoveringField)
{
    TFenBoard b("k7/8/1K6/8/8/8/8/2Q5 w - -", 5);
    // Qc8 mates and covers b8.
    EXPECT_TRUE(TestSafeCheckCoveringField(*b, (i8)Sq("b8"), LegalMove(*b, "c1c8")));
    // The same mate does not reach h1.
    EXPECT_FALSE(TestSafeCheckCoveringField(*b, (i8)Sq("h1"), LegalMove(*b, "c1c8")));
    // Qc6 checks safely and covers b7, yet Black has Kb8: a legal evasion.
    EXPECT_FALSE(TestSafeCheckCoveringField(*b, (i8)Sq("b7"), LegalMove(*b, "c1c6")));
    // A quiet move gives no check.
    EXPECT_FALSE(TestSafeCheckCoveringField(*b, (i8)Sq("c7"), LegalMove(*b, "c1c2")));
    // Qb7 checks next to the king without a guard: the king takes it.
    TFenBoard open("k7/8/8/8/8/8/8/1Q2K3 w - -", 5);
    EXPECT_FALSE(TestSafeCheckCoveringField(*open, (i8)Sq("a7"), LegalMove(*open, "b1b7")));
    // A capture without a check (as the move preparation passes them) is judged by the black king's steps:
    // Rxg5 keeps b8 covered by the bishop and the boxed king a8 has none.
    TFenBoard boxed("k7/pp6/8/4B1n1/8/8/8/6RK w - -", 5);
    EXPECT_TRUE(TestSafeCheckCoveringField(*boxed, (i8)Sq("b8"), LegalMove(*boxed, "g1g5")));
}

TEST(ForcingContinuations, BlackFigureMovesSafely)
{
    struct TCase {
        const char* Name;
        const char* Fen;
        const char* Square;
        i8 Safe;
    } cases[] = {
        {"White checkmated: no evasion", "8/8/8/8/8/7k/6q1/7K w - -", "g2", 1},
        {"the only evasion takes the figure", "7k/8/8/8/8/Q7/4r3/4K3 w - -", "e2", 0},
        {"a rook in open space, after a pass", "7k/8/8/3r4/8/8/8/K5Q1 w - -", "d5", 1},
        {"a knight whose every square is covered", "k7/8/8/8/8/3Q4/8/n1K5 b - -", "a1", 0},
        {"a pawn push is safe", "k7/8/8/8/8/8/4p3/K7 b - -", "e2", 1},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, 6);
        EXPECT_EQ(CanBlackFigureOnFieldMoveSafely(*b, Sq(c.Square)), c.Safe) << c.Name;
    }
}

} // namespace

namespace {

// A White move on a board with one ply leaves none: a reply made there would count the plies below
// zero and build its child outside the ply stack. The searches stop there and report no mate.
TEST(ShortSearchBounds, ACheckWithoutPliesBehindItIsNoMate)
{
    const char* fen = "k7/8/2K5/8/8/8/8/2Q5 w - -";
    TFenBoard roomy(fen, 5);
    ASSERT_FALSE(HasMateInOneByPlay(*roomy)) << "the position has checks but no mate in one";
    TFenBoard b(fen, 1);
    EXPECT_FALSE(CanWhiteMateWithSafeChecksWithinDepth(*b, 2));
    EXPECT_FALSE(CanWinMaterialWithinDepth(*b, 3, 100, 0));
    u8 elsewhere[64] = {};
    TMoveTreeList tree;
    EXPECT_FALSE(SearchQueenManoeuvreToPosition(*b, 3, tree, elsewhere, 0, 0));
    // Black to move without plies: the probes give their neutral answers.
    TFenBoard bare("k7/8/2K5/8/8/8/8/2Q5 b - -", 2);
    bare->PliesLeft = 0;
    TMove escape{0, 0, 0, 0};
    EXPECT_EQ(CountBlackEscapesFromMateThreat(*bare, escape), EC_NONE_OR_MANY);
    EXPECT_EQ(HasBlackFigureMoveAvoidingMate(*bare), 0);
    EXPECT_EQ(CanBlackFigureOnFieldMoveSafely(*bare, Sq("a8")), 0);
    // With plies to spare a real mate still counts.
    TFenBoard mate("k7/8/1K6/8/8/8/8/2Q5 w - -", 5);
    EXPECT_TRUE(CanWinMaterialWithinDepth(*mate, 3, 100, 0));
}

} // namespace
