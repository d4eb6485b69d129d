// The heuristic sections of the position test, one table per section: a short line is played from a set-up
// position with the section's heuristic on, and the position after the last move is tested. Each table holds
// positions where the section acts (prune, or keep at once) and where it does not.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/SpecialHeuristicNames.h"
#include "search/driver/SolveProblem.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/shortsearches/HeuristicParams.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

using TSetUp = std::function<void(TSearchProblem&)>;

struct TSectionCase {
    const char* Fen;
    int Moves;                              // the stipulation: plies left at the root 2n - 1
    std::initializer_list<const char*> Line;
    TSpecialHeuristicsVerdict Expected;
    const char* Why;
};

// Plays the line with `heur` on every board and tests the last position (logging test, so that a prune's
// reason can be read); the reason of a prune must be `bit`.
void ExpectVerdicts(u32 heur, u32 bit, const std::vector<TSectionCase>& cases, const TSetUp& setUp = {})
{
    for (const TSectionCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << c.Fen << ": " << error;
        p.Problem.SafeMode = 0;
        if (setUp) setUp(p);
        p.Root().Heur = heur;
        TChessboard* board = PlayLine(p.Root(), c.Line);
        ASSERT_NE(board, nullptr) << c.Fen;
        for (TChessboard* b = board; b; b = b->Parent) b->Heur = heur;
        p.State().LastPruneReason = 0;
        p.State().DoubtfulReason = 0;
        TMove record = board->LastMove;
        // None of these positions makes a section write the parent (the writes handed on to the parent's
        // later children have cases of their own).
        const TChessboard parentBefore = *board->Parent;
        const TSpecialHeuristicsVerdict v = CheckSpecialHeuristics<true>(*board, &record);
        EXPECT_EQ(std::memcmp(&parentBefore, board->Parent, sizeof(TChessboard)), 0) << c.Fen << ": the parent board was written";
        EXPECT_EQ((int)v, (int)c.Expected) << GetSpecialHeuristicName(bit) << " " << c.Fen << ": " << c.Why;
        if (v == SHV_PRUNE) EXPECT_EQ(p.State().LastPruneReason, (i32)bit) << c.Fen << ": " << c.Why;
        // The moves log names the heuristic behind the doubtful result of a pruned reply.
        if (v == SHV_PRUNE) EXPECT_EQ(p.State().DoubtfulReason, bit) << c.Fen << ": " << c.Why;
        EXPECT_EQ(board->Heur, heur);
        EXPECT_EQ(p.State().SpecialHeuristicsTestDepth, 0);
    }
}

// SH_3MOVESTOMATE: a lone rook with three White moves left against a king with room everywhere, before and
// after Black's move, can no longer mate; a king on the edge is left to the other rules.
TEST(HeuristicSections, ThreeMovesToMate)
{
    ExpectVerdicts(SH_3MOVESTOMATE, SH_3MOVESTOMATE,
                   {
                       {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 4, {"a1a2", "d5d4"}, SHV_PRUNE, "free fields 8 and 8 in the middle"},
                       {"8/8/8/3k4/8/8/8/R3K2R w - - 0 1", 4, {"a1a2", "d5d4"}, SHV_KEEP, "two heavy figures"},
                       // The kings two apart with a lone rook and no White move left: the arithmetic would
                       // cut the line, but the mate on the board is the search's to see.
                       {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, {"h1h8"}, SHV_KEEP, "a mate with no ply left"},
                   });
    // The exact search agrees where the section prunes: no mate in three from there.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/8/8/8/3k4/8/R7/4K3 w - - 0 1", 3, error)) << error;
    EXPECT_FALSE(DoesWhiteMateByExhaustivePlay(p.Root()));
}

// The check on the White king, under any heuristic: a check White answers neither by a king move nor by
// taking or blocking ends the line (1, a cut like the heuristics' own, with no reason of its own), and one
// White can block or step away from does not. Without heuristics the test stays out: the search proves the
// mate itself, and a cut would leave that refutation doubtful in a pass that has the last word.
TEST(HeuristicSections, UnanswerableCheckOnWhiteKing)
{
    const struct {
        const char* Fen;
        std::initializer_list<const char*> Line;
        TSpecialHeuristicsVerdict Expected;
        const char* Why;
    } cases[] = {
        {"1r5Q/8/k7/2R5/8/8/5PPP/6K1 w - - 0 1", {"c5h5", "b8b1"}, SHV_PRUNE, "a back-rank mate"},
        {"1r5Q/8/k7/2R5/8/8/5PPP/6K1 w - - 0 1", {"c5c4", "b8b1"}, SHV_KEEP, "the rook can block on c1"},
        {"1r5Q/8/k7/2R5/8/8/5P1P/6K1 w - - 0 1", {"c5h5", "b8b1"}, SHV_KEEP, "the king steps to g2"},
    };
    constexpr i32 earlierReason = 0x4000;
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        p.Problem.SafeMode = 0;
        TChessboard* board = PlayLine(p.Root(), c.Line);
        ASSERT_NE(board, nullptr) << c.Fen;
        TMove record = board->LastMove;
        EXPECT_EQ((int)CheckSpecialHeuristics<false>(*board, &record), (int)SHV_KEEP) << "no heuristic: " << c.Why;
        for (TChessboard* b = board; b; b = b->Parent) b->Heur = SH_DONTLOSEANYFIGURES;
        EXPECT_EQ((int)CheckSpecialHeuristics<false>(*board, &record), (int)c.Expected) << c.Why;
        // The logging test gives the same verdict and leaves the reason field as it was.
        p.State().LastPruneReason = earlierReason;
        EXPECT_EQ((int)CheckSpecialHeuristics<true>(*board, &record), (int)c.Expected) << c.Why;
        EXPECT_EQ(p.State().LastPruneReason, earlierReason) << c.Why;
        // Against the exact search: where the test ends the line, White has no mate left.
        if (c.Expected != SHV_KEEP) EXPECT_FALSE(DoesWhiteMateByExhaustivePlay(*board)) << c.Why;
    }
}

TEST(HeuristicSections, KeyLine)
{
    ExpectVerdicts(SH_KEYLINE, SH_KEYLINE,
                   {
                       {"3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 4, {"b1c1", "d8d4"}, SHV_PRUNE, "a black rook along the key file"},
                       {"3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 4, {"b1c1", "d8e8"}, SHV_KEEP, "a rook leaving the key file"},
                       {"7k/8/8/8/8/8/8/KQ1R4 w - - 0 1", 4, {"d1d5"}, SHV_PRUNE, "a white rook along it as well"},
                       {"3b3k/8/8/8/8/8/8/KQ6 w - - 0 1", 4, {"b1c1", "d8a5"}, SHV_KEEP, "a bishop has no rook bit"},
                   },
                   [](TSearchProblem& p) { p.Problem.HeuristicParam1 = 3; });
}

TEST(HeuristicSections, KeyDiagonal)
{
    ExpectVerdicts(SH_KEYDIAGONAL, SH_KEYDIAGONAL,
                   {
                       {"7k/8/8/8/8/2b5/8/2Q4K w - - 0 1", 4, {"c1c2", "c3e5"}, SHV_PRUNE, "a black bishop along a1-h8"},
                       {"7k/8/8/8/8/2b5/8/2Q4K w - - 0 1", 4, {"c1c2", "c3d2"}, SHV_KEEP, "off the key diagonal"},
                       {"7k/8/8/8/8/2r5/8/2Q4K w - - 0 1", 4, {"c1c2", "c3c8"}, SHV_KEEP, "not along a diagonal"},
                   },
                   [](TSearchProblem& p) { p.Problem.HeuristicParam2 = (i16)(0 | (63 << 8)); });
}

// SH_DONTLETBLACKQUEENCHECKTWICE in the queen-and-pawn corner (black king h7, white queen f7, pawn g7): the
// black queen's checks are searched until she has given four in a row; three are not yet a perpetual.
TEST(HeuristicSections, BlackQueenCheckTwiceInTheCorner)
{
    ExpectVerdicts(SH_DONTLETBLACKQUEENCHECKTWICE, SH_DONTLETBLACKQUEENCHECKTWICE,
                   {
                       {"8/4KQPk/8/8/q7/8/8/8 w - - 0 1", 6, {"e7e6", "a4c4", "e6e5", "c4c3", "e5e4", "c3c2"}, SHV_KEEP,
                        "three queen checks in a row (c4, c3, c2)"},
                       {"4K3/5QPk/8/8/8/8/8/1q6 w - - 0 1", 6, {"e8e7", "b1b4", "e7e6", "b4c4", "e6e5", "c4c3", "e5e4", "c3c2"},
                        SHV_PRUNE, "four queen checks in a row (b4, c4, c3, c2)"},
                       {"6b1/4KQPk/8/8/q7/8/8/8 w - - 0 1", 6, {"e7e6", "a4c4", "e6e5", "c4c3", "e5e4", "c3c2"}, SHV_PRUNE,
                        "three checks, no corner pattern: a black bishop on g8 guards f7"},
                   });
}

// Figures only: the loss of a rook ends the line unless the choice saw White's queen in danger, which
// allows one figure less.
TEST(HeuristicSections, DontLoseAnyFiguresAllowsTheQueenSeenInDanger)
{
    const TSectionCase rookTaken{"8/8/8/4k3/8/8/1r6/KQ4RR w - - 0 1", 4, {"h1h2", "b2h2"}, SHV_PRUNE, "a rook lost"};
    ExpectVerdicts(SH_DONTLOSEANYFIGURES, SH_DONTLOSEANYFIGURES, {rookTaken});
    ExpectVerdicts(SH_DONTLOSEANYFIGURES, SH_DONTLOSEANYFIGURES,
                   {{rookTaken.Fen, 4, {"h1h2", "b2h2"}, SHV_KEEP, "one figure less allowed"}},
                   [](TSearchProblem& p) { p.State().bQueenEndangeredAtChoice = 1; });
}

TEST(HeuristicSections, DontLoseAnyFigures)
{
    ExpectVerdicts(SH_DONTLOSEANYFIGURES, SH_DONTLOSEANYFIGURES,
                   {
                       // Black wins the knight, keeps two figures, and its king has room: broken.
                       {"b2r3k/8/8/3N4/8/8/Q7/6K1 w - - 0 1", 4, {"g1h1", "d8d5"}, SHV_PRUNE, "a knight lost for nothing"},
                       // Black takes a pawn while only figures count.
                       {"b2r3k/8/8/3P4/8/8/Q7/6K1 w - - 0 1", 4, {"g1h1", "d8d5"}, SHV_KEEP, "a pawn does not count"},
                       // Black's reply takes nothing.
                       {"b2r3k/8/8/3N4/8/8/Q7/6K1 w - - 0 1", 4, {"g1h1", "d8d7"}, SHV_KEEP, "nothing taken"},
                   });
}

TEST(HeuristicSections, KingsNear)
{
    ExpectVerdicts(SH_AREKINGSNEAR, SH_AREKINGSNEAR,
                   {
                       {"8/8/8/4k3/8/8/7R/K5R1 w - - 0 1", 2, {"a1b1", "e5d5"}, SHV_PRUNE, "kings four apart with one White move left"},
                       {"8/8/8/4k3/2K5/8/7R/6R1 w - - 0 1", 2, {"c4c3", "e5d5"}, SHV_KEEP, "kings two apart"},
                       {"8/8/8/4k3/8/8/7R/K5R1 w - - 0 1", 5, {"a1b1", "e5d5"}, SHV_KEEP, "enough moves left to come near"},
                   });
}

// Inside a deepening the bound grows by the depth reduction of the running iteration, whichever deepening
// raised the nesting count, and not by the additional-moves allowance. The kings stand four apart with one
// White move left: bound 2 outside a deepening.
TEST(HeuristicSections, KingsNearInsideADeepening)
{
    const char* fen = "8/8/8/4k3/8/8/7R/K5R1 w - - 0 1";
    const struct {
        u8 Nesting;
        u8 OutermostIterativeDeepening;
        i16 Reduction;
        i16 Allowance;
        TSpecialHeuristicsVerdict Expected;
        const char* Why;
    } cases[] = {
        {1, 1, 2, 0, SHV_KEEP, "a reduction of two moves and no allowance: bound 4, the distance"},
        {1, 0, 2, 0, SHV_KEEP, "the same under a single-depth or quicker-mate deepening"},
        {2, 1, 1, 0, SHV_PRUNE, "a reduction of one move: bound 3"},
        {1, 1, 0, 3, SHV_PRUNE, "an allowance widens nothing"},
    };
    for (const auto& c : cases)
        ExpectVerdicts(SH_AREKINGSNEAR, SH_AREKINGSNEAR, {{fen, 2, {"a1b1", "e5d5"}, c.Expected, c.Why}}, [&](TSearchProblem& p) {
            p.State().DeepeningNesting = c.Nesting;
            p.State().InDeepeningSearch = c.OutermostIterativeDeepening;
            p.State().DepthReduction = c.Reduction;
            p.State().AdditionalMovesAllowance = c.Allowance;
        });
}

// A lone queen with a pawn that promotes at once from the seventh rank: the kings' distance does not matter,
// also with Black to move (the position after a White candidate move). A black knight keeps the promotion
// race against a bare king out of it.
TEST(HeuristicSections, KingsNearLeavesASeventhRankPromotionAlone)
{
    ExpectVerdicts(SH_AREKINGSNEAR, SH_AREKINGSNEAR,
                   {
                       {"8/1P6/8/4k3/8/8/8/K1Q4n w - - 0 1", 2, {"a1a2"}, SHV_KEEP, "b8 free and safe, Black to move"},
                       {"8/1P6/8/4k3/8/8/8/K1Q4n w - - 0 1", 2, {"a1a2", "e5d5"}, SHV_KEEP, "b8 free and safe, White to move"},
                       {"1n6/1P6/8/4k3/8/8/8/K1Q5 w - - 0 1", 2, {"a1a2"}, SHV_PRUNE, "b8 blocked, the knight takes on a8 and c8"},
                   });
}

TEST(HeuristicSections, KeepKingNearCorner)
{
    const TSetUp corner1 = [](TSearchProblem& p) { p.State().CornerDistance = 1; };
    ExpectVerdicts(SH_KEEPKINGNEARCORNER, SH_KEEPKINGNEARCORNER,
                   {
                       {"k7/8/8/8/8/8/4Q3/4K2R w - - 0 1", 4, {"e1d1", "a8b7"}, SHV_PRUNE, "b7: distances 1 + 1 above 1"},
                       {"k7/8/8/8/8/8/4Q3/4K2R w - - 0 1", 4, {"e1d1", "a8a7"}, SHV_KEEP, "a7: 0 + 1"},
                   },
                   corner1);
    ExpectVerdicts(SH_KEEPKINGNEARCORNER, SH_KEEPKINGNEARCORNER,
                   {
                       {"k7/8/8/8/8/8/4Q3/4K2R w - - 0 1", 4, {"e1d1", "a8b8"}, SHV_PRUNE, "0: only the corner itself"},
                   },
                   [](TSearchProblem& p) { p.State().CornerDistance = 0; });
    ExpectVerdicts(SH_KEEPKINGNEARCORNER, SH_KEEPKINGNEARCORNER,
                   {
                       {"k7/8/8/8/8/8/4Q3/4K2R w - - 0 1", 4, {"e1d1", "a8b7"}, SHV_KEEP, "-1: the second ring too"},
                   },
                   [](TSearchProblem& p) { p.State().CornerDistance = -1; });
}

TEST(HeuristicSections, CaptureKnight)
{
    ExpectVerdicts(SH_CAPTUREKNIGHT, SH_CAPTUREKNIGHT,
                   {
                       {"k7/8/8/5n2/8/8/7Q/7K w - - 0 1", 6, {"h2h3", "f5d4"}, SHV_PRUNE, "the knight escapes to the middle"},
                       {"k7/8/8/5n2/8/8/7R/7K w - - 0 1", 6, {"h2d2", "f5d4"}, SHV_KEEP, "a white rook on the knight's file"},
                       {"k7/8/8/5n2/8/8/7Q/7K w - - 0 1", 6, {"h2h3", "f5g7"}, SHV_KEEP, "the knight stays near the edge"},
                   });
}

// The key figure is looked for where the search last found it: a capture on the field it was chosen on
// does not count once the figure has moved on, a capture where it stands now does.
TEST(HeuristicSections, KeyWhiteFigure)
{
    const auto keyAt = [](const char* chosen, const char* found) {
        return [chosen, found](TSearchProblem& p) {
            p.State().KeyWhiteFigureField = Sq(chosen);
            p.State().KeyLineField = Sq(found);
            p.State().KeyBlockedFigureField = 255;
        };
    };
    ExpectVerdicts(SH_KEYWHITEFIGURE, SH_KEYWHITEFIGURE,
                   {
                       {"5k2/8/8/8/1b6/8/7Q/K3R3 w - - 0 1", 4, {"h2h3", "b4e1"}, SHV_PRUNE, "Black takes the key figure"},
                       {"5k2/8/8/8/1b6/8/7Q/K3R3 w - - 0 1", 4, {"h2h3", "b4c5"}, SHV_KEEP, "the key figure stays"},
                       {"7k/6pp/8/8/1b6/8/1Q6/K3R3 w - - 0 1", 4, {"a1a2", "b4e1"}, SHV_KEEP, "taken, but White mates at once"},
                   },
                   keyAt("e1", "e1"));
    ExpectVerdicts(SH_KEYWHITEFIGURE, SH_KEYWHITEFIGURE,
                   {
                       {"5k2/8/8/1b6/8/8/4R2Q/K7 w - - 0 1", 4, {"h2h3", "b5e2"}, SHV_PRUNE, "taken on e2, where the search found it"},
                   },
                   keyAt("e1", "e2"));
    ExpectVerdicts(SH_KEYWHITEFIGURE, SH_KEYWHITEFIGURE,
                   {
                       {"5k2/8/8/1b6/8/8/4R2Q/K7 w - - 0 1", 4, {"h2h3", "b5e2"}, SHV_KEEP, "e2 is not where the search last found it"},
                   },
                   keyAt("e2", "e1"));
}

TEST(HeuristicSections, SeaSnake)
{
    ExpectVerdicts(SH_SEASNAKE, SH_SEASNAKE,
                   {
                       {"7k/8/2q5/8/8/8/8/K3RR2 w - - 0 1", 4, {"e1e2", "c6c5"}, SHV_PRUNE, "a black queen goes free"},
                       {"7k/8/2q5/8/8/8/8/K3RR2 w - - 0 1", 4, {"e1e2", "c6e6"}, SHV_KEEP, "the queen goes where White takes it"},
                       {"7k/8/2q5/8/8/8/8/K3RR2 w - - 0 1", 4, {"e1e2", "h8g8"}, SHV_KEEP, "no queen move"},
                   });
    // Inside an iterative-deepening search, and inside the iterative-deepening mate probe, the section keeps
    // every position at once.
    ExpectVerdicts(SH_SEASNAKE, SH_SEASNAKE, {{"7k/8/2q5/8/8/8/8/K3RR2 w - - 0 1", 4, {"e1e2", "c6c5"}, SHV_KEEP, "deepening"}},
                   [](TSearchProblem& p) { p.State().DeepeningNesting = 1; });
    ExpectVerdicts(SH_SEASNAKE, SH_SEASNAKE, {{"7k/8/2q5/8/8/8/8/K3RR2 w - - 0 1", 4, {"e1e2", "c6c5"}, SHV_KEEP, "mate probe"}},
                   [](TSearchProblem& p) { p.State().MateProbeNesting = 1; });
}

} // namespace

namespace {

// SH_SWEEPINGWHITEROOK: a black bishop that moved to the other colour than its king's field, off the lines of
// its field at the search root and onto a field White cannot safely go to, breaks the heuristic unless White
// mates in two. A bishop that promoted since the root is judged by the mate in two alone.
TEST(HeuristicSections, SweepingWhiteRook)
{
    ExpectVerdicts(SH_SWEEPINGWHITEROOK, SH_SWEEPINGWHITEROOK,
                   {
                       {"7k/8/7K/8/8/8/1p6/5R2 w - - 0 1", 4, {"f1f3", "b2b1b", "f3f2", "b1a2"}, SHV_PRUNE,
                        "a promoted bishop, no mate in two"},
                       {"7k/8/7K/8/8/8/8/1b3R2 w - - 0 1", 3, {"f1f2", "b1a2"}, SHV_KEEP,
                        "the same position with a bishop that stood on b1: still on a diagonal of its root field"},
                       {"7k/8/7K/8/8/8/1p6/5R2 w - - 0 1", 4, {"f1f3", "b2b1b", "f3f1", "b1e4"}, SHV_KEEP,
                        "a promoted bishop, and Rf8 mates"},
                       {"7k/8/7K/8/8/8/8/1b3R2 w - - 0 1", 4, {"f1f2", "b1d3", "f2f1", "d3c4"}, SHV_PRUNE,
                        "off the diagonals of b1, out of White's reach, no mate in two"},
                       {"7k/2R5/7K/8/8/8/8/1b6 w - - 0 1", 4, {"c7d7", "b1d3", "d7c7", "d3c4"}, SHV_KEEP,
                        "the rook takes on c4 safely"},
                       {"7k/8/7K/8/8/8/8/1b3R2 w - - 0 1", 4, {"f1f2", "h8g8", "f2f1", "g8h8"}, SHV_KEEP, "no bishop move"},
                   });
}

// SH_DONTLEAVEMAINDIAGONAL (with the strict edge rule): the black bishop kept on b7 may leave the black king's
// diagonals only for a field White takes and Black does not guard; elsewhere only a mate in one keeps.
TEST(HeuristicSections, DontLeaveMainDiagonal)
{
    const auto setUp = [](TSearchProblem& p) {
        p.State().KeepKingOnTheEdgeStrict = 1;
        p.State().MainDiagonalBlackField = 49;  // b7
    };
    ExpectVerdicts(SH_DONTLEAVEMAINDIAGONAL | SH_KEEPKINGONTHEEDGE, SH_DONTLEAVEMAINDIAGONAL,
                   {
                       {"k7/1b6/8/8/3K4/8/8/7R w - - 0 1", 5, {"h1h2", "b7a6"}, SHV_PRUNE, "off the diagonals, a6 free"},
                       {"k7/1b6/8/8/3K4/8/8/7R w - - 0 1", 5, {"h1h6", "b7a6"}, SHV_KEEP, "a6 is White's to take"},
                       {"k7/1b6/8/8/3K4/8/8/7R w - - 0 1", 5, {"h1h2", "b7c6"}, SHV_KEEP, "still on the king's diagonal"},
                   },
                   setUp);
}

TEST(HeuristicSections, SaveQueenOrRookFirstRuleSet)
{
    const TSetUp modeA = [](TSearchProblem& p) { p.State().bSaveQueenRookOption = 0; };
    ExpectVerdicts(SH_SAVEQUEENROOK, SH_SAVEQUEENROOK,
                   {
                       {"4k3/8/8/8/2r5/8/2Q5/K6R w - - 0 1", 4, {"h1h2", "c4c2"}, SHV_PRUNE, "the queen taken for nothing"},
                       {"4k3/8/8/8/2r5/8/2R5/KQ6 w - - 0 1", 4, {"b1b2", "c4c2"}, SHV_KEEP, "a rook taken while White keeps its queen"},
                       {"6k1/5ppp/8/8/2r5/8/2Q5/K3R3 w - - 0 1", 4, {"a1b1", "c4c2"}, SHV_KEEP, "the queen taken, but White mates at once"},
                   },
                   modeA);
}

// With the second rule set a follow-up that has expired (the bound more than two plies above the plies left)
// is cleared in the tested board and in its parent, each with its HeurParams computed again. A parent that
// is not a board of the thread's ply stack (a copy stands for another thread's board) is not written.
TEST(HeuristicSections, SaveQueenOrRookExpiredFollowUpIsClearedInBoardAndOwnParent)
{
    for (const bool ownParent : {true, false}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("4k3/8/8/8/2r5/8/2Q5/K6R w - - 0 1", 6, error)) << error;
        p.State().bSaveQueenRookOption = 1;
        p.State().SaveQueenRookPlyBound = 20;
        p.Root().Heur = SH_SAVEQUEENROOK;
        TChessboard* board = PlayLine(p.Root(), {"h1h2", "e8d8"});
        ASSERT_NE(board, nullptr);
        for (TChessboard* b = board; b; b = b->Parent) {
            b->Heur = SH_SAVEQUEENROOK;
            b->PositionFlags |= PF_WHITE_QUEEN_TAKEN_BY_EXCEPTION;
        }
        TChessboard& parent = *board->Parent;
        TChessboard foreign = parent;
        if (!ownParent) board->Parent = &foreign;
        EXPECT_EQ(CheckSpecialHeuristics<false>(*board, nullptr), SHV_KEEP) << ownParent;
        EXPECT_EQ(board->PositionFlags & PF_WHITE_QUEEN_TAKEN_BY_EXCEPTION, 0) << ownParent;
        EXPECT_EQ(board->HeurParams, ComputeHeurParams(*board)) << ownParent;
        if (!ownParent) {
            EXPECT_EQ(std::memcmp(&foreign, &parent, sizeof(TChessboard)), 0) << "another thread's board was written";
            continue;
        }
        EXPECT_EQ(parent.PositionFlags & PF_WHITE_QUEEN_TAKEN_BY_EXCEPTION, 0) << "the parent keeps the follow-up";
        EXPECT_EQ(parent.HeurParams, ComputeHeurParams(parent));
    }
}

// With the second rule set Black takes White's queen on g2, and White takes back with a mate (Rxg2, the bishop
// on d1 checking): the heuristic is off for the parent's later children, which take their Heur from the
// parent, while the tested board's own word stays. A parent that is not a board of the thread's ply stack (a
// copy stands for another thread's board) is written no more than the tested board.
TEST(HeuristicSections, SaveQueenOrRookWinBackTurnsTheHeuristicOffInTheParent)
{
    for (const bool ownParent : {true, false}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("6r1/8/8/5N1k/8/8/4R3/K2B2Q1 w - - 0 1", 4, error)) << error;
        p.Problem.SafeMode = 0;
        p.State().bSaveQueenRookOption = 1;
        p.Root().Heur = SH_SAVEQUEENROOK;
        TChessboard* board = PlayLine(p.Root(), {"g1g2", "g8g2"});
        ASSERT_NE(board, nullptr);
        for (TChessboard* b = board; b; b = b->Parent) {
            b->Heur = SH_SAVEQUEENROOK;
            b->HeurParams = ComputeHeurParams(*b);
        }
        TChessboard& parent = *board->Parent;
        TChessboard foreign = parent;
        if (!ownParent) board->Parent = &foreign;
        const u32 boardParams = board->HeurParams;
        CheckSpecialHeuristics<false>(*board, nullptr);
        EXPECT_EQ(board->Heur, (u32)SH_SAVEQUEENROOK) << "the tested board's own word";
        EXPECT_EQ(board->HeurParams, boardParams);
        if (!ownParent) {
            EXPECT_EQ(foreign.Heur, (u32)SH_SAVEQUEENROOK) << "another thread's board";
            EXPECT_EQ(std::memcmp(&foreign, &parent, sizeof(TChessboard)), 0) << "another thread's board was written";
            continue;
        }
        EXPECT_EQ(parent.Heur, 0u);
        EXPECT_EQ(parent.HeurParams, ComputeHeurParams(parent));
        // The parent's next child, another reply made in the same slot, has the heuristic off.
        TChessboard* later = parent.PlyStack->ChildSlot(parent.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(parent, *later, LegalMove(parent, "g8h8")));
        EXPECT_EQ(later->Heur & SH_SAVEQUEENROOK, 0u);
    }
}

} // namespace

namespace {

// A black queen promoted in the line moves on: given up unless White covers its square or still mates by
// the short searches; the promotion itself is not judged.
TEST(HeuristicSections, PromotedBlackQueen)
{
    struct TCase {
        std::initializer_list<const char*> Line;
        TSpecialHeuristicsVerdict Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {{"f1f3", "b2b1q", "h2g2", "b1b5"}, SHV_PRUNE, "the new queen goes where White does not cover it"},
        {{"f1f3", "b2b1q", "h2g2", "b1b3"}, SHV_KEEP, "the rook covers b3"},
        {{"f1f3", "b2b1q"}, SHV_KEEP, "the promotion itself"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/8/8/8/8/1p5K/5R2 w - - 0 1", 7, error)) << error;
        p.Problem.SafeMode = 0;
        // Not the root's free officers but its unfixed ones: the lone queen is still judged.
        p.State().UnfixedOfficerCount = 2;
        TChessboard* board = PlayLine(p.Root(), c.Line);
        ASSERT_NE(board, nullptr);
        for (TChessboard* b = board; b; b = b->Parent) {
            b->Heur = SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE;
            b->PositionFlags |= 1;  // Black has promoted
        }
        p.State().LastPruneReason = 0;
        const TSpecialHeuristicsVerdict v = CheckSpecialHeuristics<true>(*board, nullptr);
        EXPECT_EQ((int)v, (int)c.Expected) << c.Why;
        if (v == SHV_PRUNE) EXPECT_EQ(p.State().LastPruneReason, (i32)SH_DONTLETPROMOTEDQUEENMOVE) << c.Why;
    }
    // With more than one black officer free at the search root, a lone promoted queen's move is not judged.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/8/8/8/8/1p5K/5R2 w - - 0 1", 7, error)) << error;
    p.Problem.SafeMode = 0;
    p.State().FreeBlackOfficersAtRoot = 2;
    TChessboard* board = PlayLine(p.Root(), {"f1f3", "b2b1q", "h2g2", "b1b5"});
    ASSERT_NE(board, nullptr);
    for (TChessboard* b = board; b; b = b->Parent) {
        b->Heur = SH_DONTLETPROMOTEDQUEENMOVE;
        b->PositionFlags |= 1;
    }
    EXPECT_EQ((int)CheckSpecialHeuristics<false>(*board, nullptr), (int)SHV_KEEP);
}

// Where Black had a queen in the start position, a queen move counts only when the queen is traced back to a
// black pawn: the queen Black started with goes free, the promoted one does not.
TEST(HeuristicSections, PromotedBlackQueenTracedWhereBlackStartedWithAQueen)
{
    struct TCase {
        std::initializer_list<const char*> Line;
        TSpecialHeuristicsVerdict Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {{"f1f3", "b2b1q", "h2g2", "b1b5"}, SHV_PRUNE, "the promoted queen goes where White does not cover it"},
        {{"f1f3", "b2b1q", "h2g2", "a8a5"}, SHV_KEEP, "the queen Black started with"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("q6k/8/8/8/8/8/1p5K/5R2 w - - 0 1", 7, error)) << error;
        p.Problem.SafeMode = 0;
        // The start position is the root itself; the problem's own start board (which it owns) is put back
        // however the case ends.
        struct TStartBoardSwap {
            TProblemContext& Problem;
            TChessboard* const Own;
            ~TStartBoardSwap() { Problem.StartBoard = Own; }
        } restore{p.Problem, p.Problem.StartBoard};
        p.Problem.StartBoard = &p.Root();
        TChessboard* board = PlayLine(p.Root(), c.Line);
        ASSERT_NE(board, nullptr);
        for (TChessboard* b = board; b; b = b->Parent) {
            b->Heur = SH_DONTLETPROMOTEDQUEENMOVE;
            b->PositionFlags |= 1;  // Black has promoted
        }
        EXPECT_EQ((int)CheckSpecialHeuristics<false>(*board, nullptr), (int)c.Expected) << c.Why;
    }
}

} // namespace

namespace {

TEST(HeuristicSections, SurroundedBlackKingStrict)
{
    const TSetUp strict = [](TSearchProblem& p) { p.State().SurroundedKingStrict = 1; };
    ExpectVerdicts(SH_ASSERTBLACKKINGSURROUNDED, SH_ASSERTBLACKKINGSURROUNDED,
                   {
                       {"7k/8/8/8/8/8/8/KQ6 w - - 0 1", 4, {"b1c1", "h8h7"}, SHV_PRUNE, "h7: five free fields, no mate in one"},
                       {"7k/8/8/8/8/8/1R6/KR6 w - - 0 1", 4, {"b2g2", "h8h7"}, SHV_KEEP, "h7 with the g-file and rank 2 shut: few fields"},
                   },
                   strict);
    // Without the strict form the four free fields of h7 lie in the corner the queen bounds: rated 3.
    ExpectVerdicts(SH_ASSERTBLACKKINGSURROUNDED, SH_ASSERTBLACKKINGSURROUNDED,
                   {{"7k/8/8/8/8/8/8/KQ6 w - - 0 1", 4, {"b1c1", "h8h7"}, SHV_KEEP, "not strict"}});
}

// The main form: the black king has more room than the limit, and the position is given up unless White
// can take the room away at once.
TEST(HeuristicSections, SurroundedBlackKingMain)
{
    ExpectVerdicts(SH_ASSERTBLACKKINGSURROUNDED, SH_ASSERTBLACKKINGSURROUNDED,
                   {
                       {"8/8/8/4k3/8/8/8/KQ5R w - - 0 1", 4, {"a1a2", "e5d5"}, SHV_PRUNE, "the king in the open, nothing hems it in"},
                       {"8/6P1/8/8/6k1/8/8/KQ6 w - - 0 1", 4, {"a1a2", "g4g3"}, SHV_KEEP, "a queen on g8 would look down the open g-file"},
                       {"8/8/8/8/6k1/8/8/KQ6 w - - 0 1", 4, {"a1a2", "g4g3"}, SHV_PRUNE, "the same without the pawn"},
                       {"8/K5Pr/8/8/6k1/8/8/1Q6 w - - 0 1", 4, {"b1c1", "g4g3"}, SHV_PRUNE, "the g7 pawn is pinned along the seventh rank"},
                       {"8/K5P1/7r/8/6k1/8/8/1Q6 w - - 0 1", 4, {"b1c1", "g4g3"}, SHV_KEEP, "the rook off the seventh rank: no pin"},
                       {"N7/8/8/4k3/8/8/8/KQ5R w - - 0 1", 2, {"a1a2", "e5d5"}, SHV_KEEP, "three officers and one ply left"},
                       {"N7/8/8/4k3/8/8/8/KQ5R w - - 0 1", 4, {"a1a2", "e5d5"}, SHV_PRUNE, "the same with five plies left"},
                       {"8/8/8/8/4k3/8/2q5/KQ6 w - - 0 1", 4, {"b1c2", "e4e5"}, SHV_KEEP, "a lone queen that has just won the black queen"},
                       {"8/8/8/8/4k3/8/2r5/KQ6 w - - 0 1", 4, {"b1c2", "e4e5"}, SHV_PRUNE, "a lone queen that has just won a rook"},
                       // The rules are the same whoever is to move.
                       {"8/8/8/4k3/8/8/8/KQ5R w - - 0 1", 4, {"a1a2"}, SHV_PRUNE, "Black to move, the king in the open"},
                   });
}

// The small-material form rates the flight fields against 3; it tests nothing when Black had neither
// pawns nor officers at the choice (NodeFlags 0x400).
TEST(HeuristicSections, SurroundedBlackKingSmallMaterial)
{
    ExpectVerdicts(SH_ASSERTBLACKKINGSURROUNDED, SH_ASSERTBLACKKINGSURROUNDED,
                   {
                       {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 4, {"a1a2", "e5d5"}, SHV_PRUNE, "seven free fields"},
                       {"7k/8/8/8/8/8/1R6/KR6 w - - 0 1", 4, {"b2g2", "h8h7"}, SHV_KEEP, "h7 with the g-file and rank 2 shut"},
                   },
                   [](TSearchProblem& p) { p.Root().NodeFlags |= 0x2; });
    ExpectVerdicts(SH_ASSERTBLACKKINGSURROUNDED, SH_ASSERTBLACKKINGSURROUNDED,
                   {{"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 4, {"a1a2", "e5d5"}, SHV_KEEP, "a bare black king at the choice"}},
                   [](TSearchProblem& p) { p.Root().NodeFlags |= 0x2 | NF_BLACK_KING_ALONE; });
}

} // namespace

namespace {

TEST(HeuristicSections, KeepKingOnTheEdge)
{
    ExpectVerdicts(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE,
                   {
                       {"5k2/8/8/8/8/8/8/KQ5R w - - 0 1", 4, {"b1c1", "f8f7"}, SHV_PRUNE, "the king leaves the edge"},
                       {"5k2/8/8/8/8/8/8/KQ5R w - - 0 1", 4, {"b1c1", "f8e8"}, SHV_KEEP, "the king stays on the edge"},
                   });
    // The rule deferred for two White moves: kept, the move marked and the deadline four plies on.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("5k2/8/8/8/8/8/8/KQ5R w - - 0 1", 4, error)) << error;
    p.State().DeferCheckMoves = 2;
    p.State().DynRelaxCaptures = 1;
    TChessboard* board = PlayLine(p.Root(), {"b1c1", "f8f7"});
    ASSERT_NE(board, nullptr);
    for (TChessboard* b = board; b; b = b->Parent) b->Heur = SH_KEEPKINGONTHEEDGE;
    TMove record = board->LastMove;
    EXPECT_EQ(CheckSpecialHeuristics<false>(*board, &record), SHV_KEEP);
    EXPECT_NE(record.Promotion & ExceptionMark, 0);
    EXPECT_EQ(p.State().DeferCheckDeadline, std::max(1, board->PliesLeft - 4));
    // Without a move record nothing is marked, and the rule still gives way.
    p.State().DeferCheckDeadline = 0;
    EXPECT_EQ(CheckSpecialHeuristics<false>(*board, nullptr), SHV_KEEP);
    EXPECT_EQ(p.State().DeferCheckDeadline, 0);
}

// The self-relaxation counts the black figures White has won since the problem's start position, also when
// the search starts from a later position of it (a continuation): there the first board of the line is not
// the start, and a knight taken before it still counts.
TEST(HeuristicSections, KeepKingOnTheEdgeCountsCapturesSinceTheStartPosition)
{
    const struct {
        const char* StartFen;  // the problem's start position, as the start check records it
        TSpecialHeuristicsVerdict Expected;
        const char* Why;
    } cases[] = {
        {"5k2/8/8/8/8/8/3n4/KQ5R w - - 0 1", SHV_KEEP, "the knight of the start position is won: the rule relaxes"},
        {"5k2/8/8/8/8/8/8/KQ5R w - - 0 1", SHV_PRUNE, "nothing won since the start: the king must stay on the edge"},
    };
    for (const auto& c : cases) {
        TSearchProblem start;
        std::string error;
        ASSERT_TRUE(start.SetUp(c.StartFen, 4, error)) << error;
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp("5k2/8/8/8/8/8/8/KQ5R w - - 0 1", 4, error)) << error;
        p.Problem.SafeMode = 0;
        CheckStartPositionForTask(p.Root(), p.Root().PliesLeft, false, start.Root().Fields);
        p.State().DynRelaxCaptures = 1;
        TChessboard* board = PlayLine(p.Root(), {"b1c1", "f8f7"});
        ASSERT_NE(board, nullptr);
        for (TChessboard* b = board; b; b = b->Parent) b->Heur = SH_KEEPKINGONTHEEDGE;
        EXPECT_EQ((int)CheckSpecialHeuristics<false>(*board, nullptr), (int)c.Expected) << c.Why;
    }
}

// A key rook on b1 holds an edge king off its line only while a check forces the king's step back: Bd4+
// leaves Black nothing but Kg8; with the bishop on e2 every check has another answer.
TEST(HeuristicSections, KeepKingOnTheEdgeKeyRookNeedsACheckForcingTheStepBack)
{
    const TSetUp keyRook = [](TSearchProblem& p) {
        p.State().KeyWhiteFigureField = Sq("b1");
        p.State().KeyWhiteFigureIsRook = 1;
        p.State().KeyBlockedFigureField = 255;
    };
    const u32 heur = SH_KEEPKINGONTHEEDGE | SH_KEYWHITEFIGURE;
    ExpectVerdicts(heur, SH_KEEPKINGONTHEEDGE,
                   {
                       {"6k1/8/6P1/8/8/4B3/8/KR6 w - - 0 1", 4, {"a1a2", "g8h8"}, SHV_KEEP, "Bd4+ forces Kg8"},
                       {"6k1/8/6P1/8/8/8/4B3/KR6 w - - 0 1", 4, {"a1a2", "g8h8"}, SHV_PRUNE, "every check has another answer"},
                       {"6k1/8/6P1/8/8/8/4B3/KR6 w - - 0 1", 4, {"a1a2", "g8f8"}, SHV_PRUNE, "every check has another answer"},
                       {"6k1/8/6P1/8/8/8/4B3/KR6 w - - 0 1", 2, {"a1a2", "g8h8"}, SHV_KEEP, "half of the plies played"},
                   },
                   keyRook);
    ExpectVerdicts(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE,
                   {{"6k1/8/6P1/8/8/8/4B3/KR6 w - - 0 1", 4, {"a1a2", "g8h8"}, SHV_KEEP, "no key rook"}}, keyRook);
}

// The key-rook rule reads the search root's heuristics, not those of the board before it: a root reached by a
// black double step has that board as its parent, outside the search and without the heuristics the root got.
TEST(HeuristicSections, KeepKingOnTheEdgeKeyRookReadsTheSearchRoot)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("6k1/8/6P1/3pP3/8/8/4B3/KR6 w - d6 0 1", 4, error)) << error;
    p.Problem.SafeMode = 0;
    ASSERT_NE(p.Root().Parent, nullptr);
    ASSERT_EQ(p.State().RootBoard, &p.Root());
    p.State().KeyWhiteFigureField = Sq("b1");
    p.State().KeyWhiteFigureIsRook = 1;
    p.State().KeyBlockedFigureField = 255;
    const u32 heur = SH_KEEPKINGONTHEEDGE | SH_KEYWHITEFIGURE;
    p.Root().Heur = heur;
    TChessboard* board = PlayLine(p.Root(), {"a1a2", "g8h8"});
    ASSERT_NE(board, nullptr);
    for (TChessboard* b = board; b != p.Root().Parent; b = b->Parent) b->Heur = heur;
    TMove record = board->LastMove;
    EXPECT_EQ(CheckSpecialHeuristics<false>(*board, &record), SHV_PRUNE);
}

// "Skip defer check if balance change impossible": without a black figure to capture, only a white pawn that
// promotes within the deferral defers the rule; with a black figure the deferral stays open.
TEST(HeuristicSections, KeepKingOnTheEdgeDeferralNeedsAPawnWhenNothingCanBeCaptured)
{
    struct TCase {
        const char* Fen;
        u32 Heur;
        std::initializer_list<const char*> Line;
        TSpecialHeuristicsVerdict Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {"5k2/8/8/8/8/8/8/KQ5R w - - 0 1", SH_KEEPKINGONTHEEDGE, {"b1c1", "f8f7"}, SHV_PRUNE, "no pawn, no figure to capture"},
        {"5k2/8/8/8/8/P7/8/KQ5R w - - 0 1", SH_KEEPKINGONTHEEDGE, {"b1c1", "f8f7"}, SHV_PRUNE, "the pawn is too far back"},
        {"5k2/8/P7/8/8/8/8/KQ5R w - - 0 1", SH_KEEPKINGONTHEEDGE, {"b1c1", "f8f7"}, SHV_KEEP, "the pawn promotes within the deferral"},
        {"5k2/8/8/8/8/8/n7/KQ5R w - - 0 1", SH_KEEPKINGONTHEEDGE, {"b1c1", "f8f7"}, SHV_KEEP, "a black figure may still be won"},
        {"8/8/5k2/8/8/8/8/KQ5R w - - 0 1", SH_KEEPKINGWITHINEXTEDGE, {"b1c1", "f6e5"}, SHV_PRUNE, "no pawn, no figure to capture"},
        {"8/8/5k2/P7/8/8/8/KQ5R w - - 0 1", SH_KEEPKINGWITHINEXTEDGE, {"b1c1", "f6e5"}, SHV_PRUNE, "the pawn is too far back"},
        {"8/8/P4k2/8/8/8/8/KQ5R w - - 0 1", SH_KEEPKINGWITHINEXTEDGE, {"b1c1", "f6e5"}, SHV_KEEP, "the pawn promotes within the deferral"},
    };
    for (const TCase& c : cases) {
        for (const bool bNeedsPawn : {false, true}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, 4, error)) << c.Fen << ": " << error;
            p.Problem.SafeMode = 0;
            p.State().DeferCheckMoves = 2;
            p.State().DynRelaxCaptures = 1;
            p.State().bDeferCheckNeedsPawn = bNeedsPawn ? 1 : 0;
            TChessboard* board = PlayLine(p.Root(), c.Line);
            ASSERT_NE(board, nullptr) << c.Fen;
            for (TChessboard* b = board; b; b = b->Parent) b->Heur = c.Heur;
            TMove record = board->LastMove;
            // Without the switch every case defers.
            EXPECT_EQ((int)CheckSpecialHeuristics<false>(*board, &record), bNeedsPawn ? (int)c.Expected : (int)SHV_KEEP)
                << c.Fen << (bNeedsPawn ? ": " : " (switch off): ") << c.Why;
        }
    }
}

// A deferral that waits for a pawn when nothing can be captured and no pawn is near promotion gives the
// position up even where Qf2 would mate at once; without the deferral the quick mate keeps it.
TEST(HeuristicSections, KeepKingOnTheEdgeClosedDeferralIgnoresTheQuickMate)
{
    const TSectionCase kingOff{"5k2/8/8/8/8/8/1Q6/K3R1RB w - - 0 1", 4, {"a1a2", "f8f7"}, SHV_KEEP, "Qf2 mates"};
    ExpectVerdicts(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE, {kingOff});
    ExpectVerdicts(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE,
                   {{kingOff.Fen, 4, {"a1a2", "f8f7"}, SHV_PRUNE, "the deferral waits for a pawn"}},
                   [](TSearchProblem& p) {
                       p.State().DeferCheckMoves = 2;
                       p.State().DynRelaxCaptures = 1;
                       p.State().bDeferCheckNeedsPawn = 1;
                   });
}

} // namespace

namespace {

// The strict variant: the black king may not move at all, and another black unit only while the king
// stands on its root field (or always, without the exception mode).
TEST(HeuristicSections, KeepKingOnTheEdgeStrict)
{
    const TSetUp strict = [](TSearchProblem& p) { p.State().KeepKingOnTheEdgeStrict = 1; };
    ExpectVerdicts(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE,
                   {
                       {"7k/8/8/8/8/8/8/K5Q1 w - - 0 1", 4, {"a1b1", "h8h7"}, SHV_PRUNE, "a king step along the edge, no quick mate"},
                       {"k7/8/1K6/8/8/8/8/4Q3 w - - 0 1", 4, {"e1e2", "a8b8"}, SHV_KEEP, "Qe8 mates at once"},
                       {"7k/8/8/8/8/8/8/K5Q1 w - - 0 1", 4, {"g1g2", "h8h7", "g2g1", "h7h8"}, SHV_KEEP,
                        "back to its root field, both sides undoing their own steps"},
                       {"7k/8/8/8/8/8/8/K5Q1 w - - 0 1", 4, {"g1g2", "h8h7", "a1b1", "h7h8"}, SHV_PRUNE,
                        "back to its root field, White not undoing its step"},
                       {"n6k/8/8/8/8/8/8/K5Q1 w - - 0 1", 4, {"a1b1", "h8h7", "b1a1", "a8b6"}, SHV_KEEP, "without the exception mode other units move freely"},
                   },
                   strict);
    ExpectVerdicts(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE,
                   {
                       {"n6k/8/8/8/8/8/8/K5Q1 w - - 0 1", 4, {"a1b1", "h8h7", "b1a1", "a8b6"}, SHV_PRUNE, "a knight moves while the king is off its root field"},
                       {"n6k/8/8/8/8/8/8/K5Q1 w - - 0 1", 4, {"a1b1", "a8b6"}, SHV_KEEP, "the king still on its root field"},
                   },
                   [](TSearchProblem& p) {
                       p.State().KeepKingOnTheEdgeStrict = 1;
                       p.State().bKeepKingAllowExceptions = 1;
                   });
}

// The strict form: king moves must end on the edge lines; other black units may not move freely while the
// king stands off them (and off its root field).
TEST(HeuristicSections, KeepKingWithinExtendedEdgeStrict)
{
    ExpectVerdicts(SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGWITHINEXTEDGE,
                   {
                       {"7Q/8/8/8/1k6/8/8/7K w - - 0 1", 4, {"h1g1", "b4a4", "g1h1", "a4b5"}, SHV_PRUNE, "a king step along the b-file"},
                       {"7Q/8/8/8/1k6/8/8/7K w - - 0 1", 4, {"h1g1", "b4a4", "g1h1", "a4a5"}, SHV_KEEP, "a king step along the a-file"},
                       {"7Q/8/8/8/1k6/8/8/7K w - - 0 1", 4, {"h1g1", "b4b5"}, SHV_KEEP, "the king leaves its root field"},
                       {"n7/8/7Q/2k5/8/8/8/K7 w - - 0 1", 4, {"a1b1", "c5c4", "b1a1", "a8c7"}, SHV_PRUNE, "a free knight move, the king off the edge"},
                       {"n7/8/7Q/2k5/8/8/8/K7 w - - 0 1", 4, {"a1b1", "c5c4", "b1a1", "a8b6"}, SHV_KEEP, "the knight goes where White wins it"},
                   },
                   [](TSearchProblem& p) { p.State().bExtEdgeStrict = 1; });
}

TEST(HeuristicSections, KeepKingWithinExtendedEdge)
{
    ExpectVerdicts(SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGWITHINEXTEDGE,
                   {
                       {"8/8/5k2/8/8/8/8/KQ5R w - - 0 1", 4, {"b1c1", "f6e5"}, SHV_PRUNE, "the king reaches the centre"},
                       {"8/8/5k2/8/8/8/8/KQ5R w - - 0 1", 4, {"b1c1", "f6g6"}, SHV_KEEP, "the king stays on the second ring"},
                       {"8/8/5k2/n7/8/8/8/KQ5R w - - 0 1", 4, {"b1c1", "f6e5"}, SHV_PRUNE, "no relaxation after captures"},
                   });
    // Relaxed after one captured figure: the lone knight a5 counts as won, since Qc3+ forks it.
    ExpectVerdicts(SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGWITHINEXTEDGE,
                   {
                       {"8/8/5k2/n7/8/8/8/KQ5R w - - 0 1", 4, {"b1c1", "f6e5"}, SHV_KEEP, "the queen can secure the knight's square"},
                       {"8/8/5k2/n7/8/8/8/KR5R w - - 0 1", 4, {"b1c1", "f6e5"}, SHV_PRUNE, "no queen to secure it"},
                   },
                   [](TSearchProblem& p) { p.State().DynRelaxCaptures = 1; });
    // With Black to move a promotion White keeps after every reply counts as a won figure.
    ExpectVerdicts(SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGWITHINEXTEDGE,
                   {
                       {"8/P7/8/3k4/8/8/8/KQ5R w - - 0 1", 4, {"h1h2"}, SHV_KEEP, "a8 is out of the king's reach"},
                       {"8/8/8/3k4/P7/8/8/KQ5R w - - 0 1", 4, {"h1h2"}, SHV_PRUNE, "the pawn is not yet near"},
                   },
                   [](TSearchProblem& p) { p.State().DynRelaxCaptures = 1; });
    // Black's officers free at the search root (not the unfixed count) decide whether White's mate in two
    // saves a king that reached the centre: Bf6 mates after Kf4 only where Black had none free.
    for (const bool free : {false, true}) {
        ExpectVerdicts(SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGWITHINEXTEDGE,
                       {
                           {"8/8/8/6k1/8/R1B4Q/8/1K6 w - - 0 1", 4, {"b1c1", "g5f4"}, free ? SHV_PRUNE : SHV_KEEP,
                            free ? "a free black officer at the root: no mate search" : "the mate in two keeps the line"},
                       },
                       [free](TSearchProblem& p) {
                           p.State().FreeBlackOfficersAtRoot = free ? 1 : 0;
                           p.State().UnfixedOfficerCount = free ? 0 : 1;
                       });
    }
    // Black without figures, its king on an inner ring corner: left alone, also where Black began without them.
    ExpectVerdicts(SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGWITHINEXTEDGE,
                   {
                       {"8/8/8/8/3k4/8/8/KQ5R w - - 0 1", 4, {"h1h8", "d4c3"}, SHV_KEEP, "c3, an inner ring corner"},
                       {"8/8/8/8/3k4/8/8/KQ5R w - - 0 1", 4, {"h1h8", "d4d5"}, SHV_PRUNE, "d5 is not"},
                   });
}

} // namespace

namespace {

// A listed figure's first move of the line: kept where White attacks its new square and Black does not
// defend it, given up where Black defends it or White does not attack it.
TEST(HeuristicSections, DontLetFigureUnblockFirstMove)
{
    const TSetUp listC3 = [](TSearchProblem& p) {
        p.State().UnblockCount = 1;
        p.State().UnblockCurrentFields[0] = Sq("c3");
        p.State().bUnblockListPerBoard = 0;
        p.Root().DontLetFigureUnblock[0] = Sq("c3");
    };
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {
                       {"k7/8/p7/8/8/2n5/8/KQ5R w - - 0 1", 2, {"h1h2", "c3e4"}, SHV_KEEP, "to a square White attacks, undefended"},
                       {"k7/8/p7/8/8/2n5/8/KQ5R w - - 0 1", 2, {"h1h2", "c3b5"}, SHV_PRUNE, "to a square Black defends"},
                       {"k7/8/p7/8/8/2n5/8/KQ5R w - - 0 1", 2, {"h1h2", "c3d5"}, SHV_PRUNE, "to a square White does not attack"},
                       {"k7/8/p7/8/8/2n5/8/KQ5R w - - 0 1", 2, {"h1h2", "a6a5"}, SHV_KEEP, "an unlisted unit moves"},
                   },
                   listC3);
}

} // namespace

namespace {

// The full rules: a listed figure that leaves its field for good is judged by White's material won and short
// mate searches.
TEST(HeuristicSections, DontLetFigureUnblockDecisions)
{
    const auto listed = [](const char* square) {
        return [square](TSearchProblem& p) {
            p.State().UnblockCount = 1;
            p.State().UnblockCurrentFields[0] = Sq(square);
            p.State().bUnblockListPerBoard = 1;
            p.Root().DontLetFigureUnblock[0] = Sq(square);
        };
    };
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {
                       {"k7/8/8/8/8/8/1r6/3Q3K w - - 0 1", 4, {"h1g1", "b2b6"}, SHV_PRUNE, "the rook leaves, nothing won, no quick mate"},
                       {"k7/8/8/8/8/8/1r6/3Q3K w - - 0 1", 4, {"h1g1", "b2b3"}, SHV_KEEP, "one step only: not released"},
                       {"k7/8/8/8/8/8/1r6/3Q3K w - - 0 1", 6, {"h1g1", "b2b6"}, SHV_PRUNE, "nine plies left: the guarded search finds no mate either"},
                       {"k7/8/8/8/8/8/1r6/3Q3K w - - 0 1", 4, {"h1g1", "b2d2"}, SHV_KEEP, "to a square White wins: marked"},
                   },
                   listed("b2"));
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {
                       {"k3r3/pp6/8/8/8/8/8/3Q3K w - - 0 1", 4, {"h1g1", "e8e3"}, SHV_KEEP, "the rook leaves the back rank: Qd8 mates"},
                   },
                   listed("e8"));
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {
                       {"k7/8/p7/8/8/2n5/8/KQ5R w - - 0 1", 4, {"h1h2", "c3d5"}, SHV_KEEP, "the knight leaves: Rh8+ and Qb8 mate"},
                       {"k7/8/p7/8/8/2n5/8/KQ6 w - - 0 1", 4, {"a1b2", "c3d5"}, SHV_PRUNE, "the knight leaves, nothing won, no quick mate"},
                       {"k7/8/p7/8/8/2n5/8/KQ5R w - - 0 1", 4, {"h1h2", "c3e4"}, SHV_KEEP, "to a square White wins: marked"},
                       {"k7/8/p7/8/8/2n5/8/KQ5R w - - 0 1", 4, {"h1h2", "a6a5"}, SHV_KEEP, "an unlisted unit moves"},
                   },
                   listed("c3"));
}

} // namespace

namespace {

// A listed rook or queen whose field is a candidate of the list may leave it when, two plies up, it still
// stood on or next to that field; without the rule, or when the field is no candidate, the usual decision
// prunes.
TEST(HeuristicSections, DontLetFigureUnblockCandidateRule)
{
    const auto listed = [](bool rule, const char* candidate) {
        return [rule, candidate](TSearchProblem& p) {
            p.State().UnblockCount = 1;
            p.State().UnblockCurrentFields[0] = Sq("b2");
            p.State().bUnblockListPerBoard = 1;
            p.State().bUnblockCandidateRule = rule ? 1 : 0;
            p.State().UnblockCandidateFields[0] = Sq(candidate);
            p.State().UnblockCandidateCount = 1;
            p.Root().DontLetFigureUnblock[0] = Sq("b2");
        };
    };
    const char* fen = "k7/8/8/8/8/8/1r6/3Q3K w - - 0 1";
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {
                       {fen, 4, {"h1g1", "b2b6"}, SHV_KEEP, "from its listed field, which is a candidate"},
                       {fen, 4, {"h1g1", "b2b3", "g1h1", "b3b6"}, SHV_KEEP, "from next to its listed field"},
                       {fen, 4, {"h1g1", "b2b4", "g1h1", "b4b6"}, SHV_PRUNE, "from two steps away from its listed field"},
                   },
                   listed(true, "b2"));
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {{fen, 4, {"h1g1", "b2b6"}, SHV_PRUNE, "the listed field is no candidate"}}, listed(true, "c3"));
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {{fen, 4, {"h1g1", "b2b6"}, SHV_PRUNE, "the candidate rule is off"}}, listed(false, "b2"));
    // Without heuristics the list is not read: nothing is set aside.
    ExpectVerdicts(0, 0,
                   {
                       {fen, 4, {"h1g1", "b2b6"}, SHV_KEEP, "no heuristic"},
                       {fen, 4, {"h1g1", "b2b4", "g1h1", "b4b6"}, SHV_KEEP, "no heuristic"},
                   },
                   listed(false, "c3"));
}

// O8 of the full rules: with a White queen, the black king on the edge, two White officers and a black officer
// won, a listed knight that leaves its field after a White move that took nothing is tolerated, and its entry
// leaves the parent's list, which the parent's later children inherit; the tested board's own list stays. A
// parent that is not a board of the thread's ply stack (a copy stands for another thread's board) is left as
// it was, and so is the tested board.
TEST(HeuristicSections, DontLetFigureUnblockClearsTheEntryInTheParentsList)
{
    for (const bool ownParent : {true, false}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("4k3/p7/8/8/3b4/2n5/7R/3Q3K w - - 0 1", 4, error)) << error;
        p.Problem.SafeMode = 0;
        p.State().UnblockCount = 1;
        p.State().UnblockCurrentFields[0] = Sq("c3");
        p.State().bUnblockListPerBoard = 1;
        p.Root().DontLetFigureUnblock[0] = Sq("c3");
        p.Root().Heur = SH_DONTLETFIGUREUNBLOCK;
        TChessboard* board = PlayLine(p.Root(), {"d1d4", "a7a6", "h2h3", "c3d5"});
        ASSERT_NE(board, nullptr);
        for (TChessboard* b = board; b; b = b->Parent) b->Heur = SH_DONTLETFIGUREUNBLOCK;
        TChessboard& parent = *board->Parent;
        ASSERT_EQ(parent.DontLetFigureUnblock[0], Sq("c3"));
        ASSERT_EQ(board->DontLetFigureUnblock[0], Sq("d5"));
        TChessboard foreign = parent;
        if (!ownParent) board->Parent = &foreign;
        TMove record = board->LastMove;
        EXPECT_EQ((int)CheckSpecialHeuristics<false>(*board, &record), (int)SHV_KEEP) << "tolerated";
        EXPECT_EQ(board->DontLetFigureUnblock[0], Sq("d5")) << "the tested board's own list";
        if (!ownParent) {
            EXPECT_EQ(std::memcmp(&foreign, &parent, sizeof(TChessboard)), 0) << "another thread's board was written";
            continue;
        }
        EXPECT_EQ(parent.DontLetFigureUnblock[0], 255);
        // The parent's next child, another knight move, no longer has the knight on the list.
        TChessboard* later = parent.PlyStack->ChildSlot(parent.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(parent, *later, LegalMove(parent, "c3e4")));
        EXPECT_EQ(later->DontLetFigureUnblock[0], 255);
    }
}

// A listed knight that was the only defender of the figure the key White rook holds, and that blocks the key
// line as the only unit between the rook and the black king, is not counted as released.
TEST(HeuristicSections, DontLetFigureUnblockKeyFigure)
{
    const TSetUp setUp = [](TSearchProblem& p) {
        p.State().UnblockCount = 1;
        p.State().UnblockCurrentFields[0] = Sq("d4");
        p.State().bUnblockListPerBoard = 1;
        p.Root().DontLetFigureUnblock[0] = Sq("d4");
        p.State().KeyWhiteFigureField = Sq("e1");
        p.State().KeyWhiteFigureIsRook = 1;
        p.State().KeyBlockedFigureField = Sq("c6");
    };
    const u32 both = SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE;
    ExpectVerdicts(both, SH_DONTLETFIGUREUNBLOCK,
                   {
                       {"4k3/5p2/2p5/8/3n4/8/8/K6R w - - 0 1", 4, {"h1e1", "d4e6"}, SHV_KEEP, "the only defender blocks the key line"},
                       {"4k3/1p3p2/2p5/8/3n4/8/8/K6R w - - 0 1", 4, {"h1e1", "d4e6"}, SHV_PRUNE, "a second defender of the held figure"},
                       {"4k3/5p2/2p5/8/3n4/8/4P3/K3R3 w - - 0 1", 4, {"a1b1", "d4e6"}, SHV_PRUNE, "another unit between the rook and the king"},
                   },
                   setUp);
    ExpectVerdicts(SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK,
                   {{"4k3/5p2/2p5/8/3n4/8/8/K6R w - - 0 1", 4, {"h1e1", "d4e6"}, SHV_PRUNE, "no key figure"}}, setUp);
    ExpectVerdicts(0, 0,
                   {
                       {"4k3/1p3p2/2p5/8/3n4/8/8/K6R w - - 0 1", 4, {"h1e1", "d4e6"}, SHV_KEEP, "no heuristic"},
                       {"4k3/5p2/2p5/8/3n4/8/4P3/K3R3 w - - 0 1", 4, {"a1b1", "d4e6"}, SHV_KEEP, "no heuristic"},
                   },
                   setUp);
}

} // namespace
