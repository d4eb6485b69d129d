// The check on the White king, the check parry by figures, the forced-reply predicates and the
// free-field step of SH_3MOVESTOMATE, by tables of positions.
#include <random>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardmeasures/CheckParryPredicates.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/heuristictests/ThreeMovesToMate.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/RandomPositions.h"

namespace {

struct TParryCase {
    const char* Fen;
    bool Parried;      // CanWhiteParryCheckWithoutKingMove
    bool Unanswerable; // IsWhiteKingCheckUnanswerable
    const char* What;
};

const TParryCase kParryCases[] = {
    // Double check (rook e8, bishop b4): never parried by a figure, though the queen could take a checker.
    {"4r2k/8/8/8/1b6/8/3PP3/3QK3 w - - 0 1", false, true, "double check"},
    // Adjacent checker: only captures count; the knight takes the queen.
    {"7k/8/8/8/8/8/3q1N2/3RK3 w - - 0 1", true, false, "adjacent queen taken by the rook"},
    {"7k/8/8/8/8/1N6/3q4/4K3 w - - 0 1", true, false, "adjacent queen taken by the knight"},
    {"7k/8/8/8/8/8/3q4/4K3 w - - 0 1", false, false, "adjacent queen, only the king takes it"},
    // Knight check: no interposition.
    {"7k/8/8/8/8/8/2nPPP2/3NKB2 w - - 0 1", false, true, "knight check"},
    {"7k/8/8/8/8/3n4/2PPP3/2BQKB2 w - - 0 1", true, false, "knight check, a pawn takes"},
    // Distant rook check: a bishop steps between.
    {"4r2k/8/8/8/8/8/3P1P2/2BQKB2 w - - 0 1", true, false, "the bishop on f1 interposes"},
    {"4r2k/8/8/8/8/8/3PNP2/2BQK3 w - - 0 1", false, false, "the knight is in the way already: no check"},
    {"4r2k/8/8/8/8/8/3P1P2/3QKB1B w - - 0 1", true, false, "a bishop interposes"},
};

TEST(CheckParryPredicates, ParryWithoutKingMove)
{
    for (const TParryCase& c : kParryCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        const TChessboard& b = p.Root();
        if (b.WhiteKingChecker < 0) {
            EXPECT_FALSE(IsWhiteKingCheckUnanswerable(b)) << c.What;
            continue;
        }
        EXPECT_EQ(CanWhiteParryCheckWithoutKingMove(b), c.Parried) << c.What;
        EXPECT_EQ(IsWhiteKingCheckUnanswerable(b), c.Unanswerable) << c.What;
    }
}

// The unanswerable check is exactly a checkmate of White: compared with the legal White moves on
// positions where White is in check.
TEST(CheckParryPredicates, UnanswerableCheckIsCheckmate)
{
    const char* const fens[] = {
        "4r2k/8/8/8/1b6/8/3PP3/3QK3 w - - 0 1", "7k/8/8/8/8/3n4/2PPP3/2BQKB2 w - - 0 1",
        "4r2k/8/8/8/8/8/3P1P2/3QKB1B w - - 0 1", "7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1",
        "7k/8/8/8/8/8/5PPP/r4RK1 w - - 0 1",     "7k/8/8/8/8/8/5PPP/r2B2K1 w - - 0 1",
    };
    for (const char* fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
        const bool noMove = p.LegalFirstMoves().empty();
        EXPECT_EQ(IsWhiteKingCheckUnanswerable(p.Root()), noMove && p.Root().WhiteKingChecker >= 0) << fen;
    }
}

TEST(CheckParryPredicates, OnlyBlackMove)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Only;
    };
    const TCase cases[] = {
        // The black king and pawn are boxed in; the rook has only quiet moves, which do not count.
        {"k7/p7/K7/8/8/8/1R6/7r b - - 0 1", "h1h5", true},
        {"k7/p7/K7/8/8/8/1R6/7r b - - 0 1", "a7a6", true},  // M need not be among the candidates
        // The rook can take on b1: that capture is the only candidate.
        {"k7/p7/K7/8/8/8/8/1R5r b - - 0 1", "h1b1", true},
        {"k7/p7/K7/8/8/8/8/1R5r b - - 0 1", "a7a6", false},
        // A pawn that may double-step may single-step too: the single step is a candidate.
        {"k7/p7/2K5/8/8/8/1R6/7r b - - 0 1", "a7a5", false},
        {"k7/p7/2K5/8/8/8/1R6/7r b - - 0 1", "a7a6", true},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.Position.SetUp(c.Fen, 4, error)) << c.Fen << ": " << error;
        TMove m{};
        m.From = (u8)((c.Move[0] - 'a') + 8 * (c.Move[1] - '1'));
        m.To = (u8)((c.Move[2] - 'a') + 8 * (c.Move[3] - '1'));
        EXPECT_EQ(IsOnlyBlackMoveIgnoringQuietSliderMoves(p.Root(), m), c.Only) << c.Fen << " " << c.Move;
    }
}

TEST(CheckParryPredicates, MobilityAfterWhitePassThatStalematesIsOne)
{
    TSearchProblem p;
    std::string error;
    // White to move; after a pass Black (Ka8) has no move at all.
    ASSERT_TRUE(p.SetUp("k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", 3, error)) << error;
    EXPECT_EQ(ClassifyBlackMobilityAfterWhiteAnswer(p.Root()), 1);
    // With a free black rook Black has many moves.
    ASSERT_TRUE(p.SetUp("k7/2Q5/1K6/8/8/8/8/7r w - - 0 1", 3, error)) << error;
    EXPECT_EQ(ClassifyBlackMobilityAfterWhiteAnswer(p.Root()), 0);
}

// Step A of SH_3MOVESTOMATE: at five plies a rook cannot net a central king with six free fields,
// provided the king had six one move earlier too. (The knight far away keeps step B, the kings'
// distance, out of these cases.)
TEST(ThreeMovesToMate, FreeFieldStepNeedsBothPositions)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/8/8/3k4/8/8/8/R3K2N w - - 0 1", 3, error)) << error;
    TChessboard& b = p.Root();
    TChessboard parent = b;
    b.Parent = &parent;
    b.Heur = SH_3MOVESTOMATE;
    b.PliesLeft = 5;
    ASSERT_TRUE(b.FigureFieldsValid);
    EXPECT_TRUE(IsThreeMovesToMateBroken(b));
    // A parent whose king was hemmed in (on the edge with few fields) keeps the position.
    ASSERT_TRUE(p.SetUp("8/8/8/3k4/8/8/8/R3K2N w - - 0 1", 3, error)) << error;
    TSearchProblem q;
    ASSERT_TRUE(q.SetUp("3k4/R7/8/8/8/8/8/4K3 w - - 0 1", 3, error)) << error;
    TChessboard& c = p.Root();
    c.Parent = &q.Root();
    c.PliesLeft = 5;
    EXPECT_FALSE(IsThreeMovesToMateBroken(c));
    // A white pawn on rank 5 to 7 skips the step.
    ASSERT_TRUE(p.SetUp("8/8/8/3k3P/8/8/8/R3K2N w - - 0 1", 3, error)) << error;
    TChessboard& d = p.Root();
    TChessboard parentD = d;
    d.Parent = &parentD;
    d.PliesLeft = 5;
    EXPECT_FALSE(IsThreeMovesToMateBroken(d));
}

// The distance rule's room test, whose bounds on the black king's square come before its counts, answers as
// the three counts on random positions: open boards with a bare or nearly bare black king, where the room
// mostly holds, and crowded ones with black units beside the king, where the bounds end the test.
TEST(ThreeMovesToMate, RoomForTheDistanceRuleEqualsTheThreeCounts)
{
    std::mt19937 random(4711);
    const char* materials[] = {"R", "Rp", "B", "NP", "BNp", "Rpp", "Rbnp", "Pqrbnpp", "Rppppp", "Bnnbb", "Q"};
    int room = 0, none = 0;
    for (const char* men : materials)
        for (int plies : {5, 8, 11})
            for (int i = 0; i < 400; ++i) {
                TBenchPosition position;
                ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
                const TChessboard& b = position.Root();
                const bool expected = CountBlackKingFreeFieldsAtDistanceTwo(b, 2) >= 12 && FreeFieldsOfLiftedBlackKing(b) >= 5 &&
                                      CountSquares(StepTargets.King[b.BlackKingSquare()] & BlackFigureSquares(b.Fields)) <= 1;
                ASSERT_EQ(HasRoomForDistanceRule(b), expected) << FieldsText(b);
                expected ? ++room : ++none;
            }
    EXPECT_GT(room, 1000);
    EXPECT_GT(none, 1500);
}

// The section answers as its two steps on random positions, at every ply count below the distance rule's and
// with and without a parent board (the free-field step reads the king's room one move earlier): the bounds on
// the plies left and on White's material that it asks before the steps never keep a position that a step cuts.
TEST(ThreeMovesToMate, SectionAnswersAsItsSteps)
{
    std::mt19937 random(20261231);
    const char* materials[] = {"", "R", "Q", "N", "B", "BN", "NN", "NNN", "BBN", "QN", "RB", "Rp", "QNp", "NP", "BNp", "Rbnp", "Pqrbnpp", "RR", "Bnnbb"};
    int pruned = 0, kept = 0;
    for (const char* men : materials)
        for (int plies = 1; plies <= 16; ++plies)
            for (int i = 0; i < 60; ++i) {
                TBenchPosition position;
                ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
                TChessboard& b = position.Root();
                TChessboard parent = b;
                for (const bool withParent : {false, true}) {
                    b.Parent = withParent ? &parent : nullptr;
                    b.Heur = SH_3MOVESTOMATE;
                    TSpecialHeuristicsTestContext c{b, nullptr};
                    const bool broken = IsThreeMovesToMateBroken(b);
                    ASSERT_EQ(TestThreeMovesToMate(c), broken ? TSectionOutcome::Prune : TSectionOutcome::Continue)
                        << FieldsText(b) << " plies " << plies << (withParent ? " with parent" : "");
                    broken ? ++pruned : ++kept;
                }
            }
    EXPECT_GT(pruned, 300);
    EXPECT_GT(kept, 10000);
}

} // namespace
