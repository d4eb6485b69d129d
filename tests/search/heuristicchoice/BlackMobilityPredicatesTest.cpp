// Black mobility predicates of the heuristic choice: tables of hand positions at the rules' edges, the
// white pass made when White is to move, and the counts against plain play on seeded positions.
#include <random>

#include "search/quickmates/BlackMobilityPredicates.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"
#include "tests/support/RandomPositions.h"

namespace {

struct TMobilityCase {
    const char* Placement;  // FEN without the side to move
    u8 List, MateInFour, Safe, SafeCount, MoveCount;
    const char* What;
};

const TMobilityCase kCases[] = {
    {"k7/8/8/8/8/8/8/K6n", 2, 1, 1, 2, 2, "a free knight"},
    {"k7/7p/8/8/8/8/8/4K3", 2, 0, 0, 1, 1, "the pawn counts only in the list; the king is a unit"},
    {"k3r3/8/8/8/8/7R/7R/nn4K1", 4, 1, 0, 0, 4, "two knights with only hanging moves end both safe scans"},
    {"k3r3/8/8/8/8/7R/7R/n5K1", 3, 1, 1, 2, 3, "one endangered knight, then the rook counts"},
};

TEST(BlackMobilityPredicates, TableAndWhitePass)
{
    for (const TMobilityCase& c : kCases) {
        for (const char* side : {" b - -", " w - -"}) {
            const bool white = side[1] == 'w';
            TFenBoard b(std::string(c.Placement) + side, white ? 7 : 6);
            TFieldList<23> list;
            EXPECT_EQ(ListBlackUnitsAvoidingMateInOne(*b, 0, &list), c.List) << c.What << side;
            EXPECT_EQ(list.Count, c.List) << c.What;
            EXPECT_EQ(HasBlackFigureMoveAvoidingMateInFour(*b), c.MateInFour) << c.What << side;
            EXPECT_EQ(HasBlackFigureSafeMove(*b), c.Safe) << c.What << side;
            EXPECT_EQ(CountBlackUnitsWithSafeMoveAvoidingMateInOne(*b), c.SafeCount) << c.What << side;
            EXPECT_EQ(CountBlackUnitsWithMoveAvoidingMateInOne(*b), c.MoveCount) << c.What << side;
        }
    }
}

// A unit counts for the move count exactly when one of its legal moves avoids mate in one by play.
TEST(BlackMobilityPredicates, MoveCountAgainstPlay)
{
    std::mt19937 random(8121);
    const char* materials[] = {"QRrn", "RRqb", "QBnp", "RNrbp"};
    for (const char* men : materials)
        for (int i = 0; i < 50; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 6));
            TChessboard& b = position.Root();
            std::set<int> avoiding, avoidingAll;
            ForEachLegalMove(b, [&](const TMove& m, TChessboard& child) {
                // Positions White can no longer mate count as escapes too; the move maker reports them and
                // plain play sees no mate in one there either.
                if (!HasMateInOneByPlay(child)) {
                    avoidingAll.insert(m.From);
                    if (FigureType(b.Fields[m.From]) != FT_PAWN) avoiding.insert(m.From);
                }
            });
            EXPECT_EQ(CountBlackUnitsWithMoveAvoidingMateInOne(b), avoiding.size()) << FieldsText(b);
            EXPECT_EQ(ListBlackUnitsAvoidingMateInOne(b, 0, nullptr), avoidingAll.size()) << FieldsText(b);
        }
}

TEST(BlackMobilityPredicates, QuietWhiteMoveThreateningMate)
{
    TFenBoard threat("k7/8/K7/8/8/8/8/1R5R w - -", 7);
    EXPECT_TRUE(HasQuietWhiteMoveThreateningMate(*threat)) << "Rh7 and Rh8 mate";
    TFenBoard bare("k7/8/8/8/8/8/8/K7 w - -", 7);
    EXPECT_FALSE(HasQuietWhiteMoveThreateningMate(*bare));
    // Only checking moves take the flight fields away: none qualifies.
    TFenBoard checksOnly("k7/8/1K6/8/8/8/8/7R w - -", 7);
    EXPECT_FALSE(HasQuietWhiteMoveThreateningMate(*checksOnly));
}

} // namespace
