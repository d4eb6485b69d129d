// The rook and queen approach shortcut of the forced-mate steps and its obstacle measure.
#include <cstring>
#include <string>

#include "search/forcedmaterequest/MajorPieceApproach.h"
#include "search/kingwalks/WhiteKingProbes.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TApproachCase {
    const char* Fen;
    int Moves;   // plies 2n - 1
    bool Expected;
};

TEST(HasWhiteMajorPieceApproachMove, Cases)
{
    const TApproachCase cases[] = {
        // Ra8 mates at once from far off: found with 11 plies, not looked for with 9.
        {"7k/6pp/8/8/8/8/8/R5K1 w - -", 6, true},
        {"7k/6pp/8/8/8/8/8/R5K1 w - -", 5, false},
        // No rook or queen.
        {"7k/6pp/8/8/8/8/8/B5K1 w - -", 6, false},
        // A rook already on the file next to the king's, with an open way: every move is rejected at its origin.
        {"7k/6pp/8/8/8/8/8/6RK w - -", 6, false},
        // A lone rook: its check and its quiet moves force no mate in time.
        {"7k/8/8/8/8/8/8/R6K w - -", 6, false},
    };
    for (const TApproachCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fen) + " in " + std::to_string(c.Moves));
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << error;
        const TChessboard before = p.Root();
        EXPECT_EQ(HasWhiteMajorPieceApproachMove(p.Root()), c.Expected);
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    }
}

TEST(RateApproachToBlackKing, ObstaclesOnThePath)
{
    const struct {
        const char* Fen;
        const char* Field;
        int Cost;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", "f6", 0},                  // within two steps
        {"7k/8/8/8/8/8/8/K7 w - -", "a8", 0},                  // empty path b8-e8
        {"7k/8/8/8/8/8/8/K7 w - -", "g1", 0},                  // empty path g2-g5
        {"7k/8/8/8/6n1/8/8/K7 w - -", "g1", 1},                // an undefended black knight
        {"7k/8/8/6r1/6n1/8/8/K7 w - -", "g1", 9},              // a knight the rook defends (8), the rook itself (1)
        {"7k/8/8/8/6p1/6P1/8/K7 w - -", "g1", 9},              // a blocked white pawn that cannot take (8), the pawn (1)
        {"7k/8/8/8/5bp1/6P1/8/K7 w - -", "g1", 2},             // the white pawn can take on f4: 1, the pawn 1
        {"7k/8/8/8/8/8/8/K7 w - -", "f1", 0},
        {"7k/8/6n1/8/8/8/8/K7 w - -", "g1", 1},                // the path's start, two steps from the king, counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Fen) + " " + c.Field);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        EXPECT_EQ(RateApproachToBlackKing(p.Root(), c.Field[0] - 'a', c.Field[1] - '1'), c.Cost);
    }
}

} // namespace
