// The black king's surroundings as the choice of heuristics reads them, on the positions that show each
// rule.
#include "search/shortsearches/BlackKingZoneTests.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(BlackKingZoneTests, BishopOrQueenOnTheKingsDiagonal)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"8/8/8/4k3/3p4/8/1B6/K7 w - -", true},     // behind a black pawn: still on the diagonal
        {"8/8/8/4k3/8/8/8/K1B5 w - -", false},
        {"8/8/8/4k3/8/8/8/K6Q w - -", false},
        {"7Q/8/5p2/4k3/8/8/8/K7 w - -", true},
        {"8/8/8/4k3/8/8/8/K7 w - -", false},        // no queen or bishop
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasWhiteBishopOrQueenOnBlackKingDiagonal(*b), c.Expected) << c.Fen;
        b->FigureFieldsValid = 0;   // the scan of the squares gives the same answer
        EXPECT_EQ(HasWhiteBishopOrQueenOnBlackKingDiagonal(*b), c.Expected) << c.Fen << " untracked";
    }
}

TEST(BlackKingZoneTests, AttackedNeighbours)
{
    const struct { const char* Fen; const char* Square; u8 Expected; } kCases[] = {
        {"7k/8/8/8/8/8/8/K5R1 w - -", "h8", 2},       // a corner: three neighbours, g8 and g7 attacked
        {"7k/8/8/8/8/8/8/KQ6 w - -", "h8", 1},        // b1-h7 diagonal: h7 only
        {"8/8/8/4k3/8/8/8/K7 w - -", "e5", 0},
        {"8/8/8/4k3/8/8/8/K2R1R2 w - -", "e5", 6},    // the d- and f-files
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CountWhiteAttackedNeighbourFields(*b, SquareFile(Sq(c.Square)), SquareRank(Sq(c.Square))), c.Expected) << c.Fen;
    }
}

TEST(BlackKingZoneTests, FewFieldsAgainstQueenAndFigures)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"8/7Q/8/8/R7/3R4/1k5K/7R w - -", true},      // b2 on the second line, no free field
        {"8/7Q/8/8/1R6/3R4/k6K/7R w - -", false},     // a2: on the edge
        {"8/7R/8/8/R7/3R4/1k5K/7R w - -", false},     // no queen
        {"8/7Q/8/8/R7/3R4/1k5K/8 w - -", false},      // three officers
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasBlackKingFewFieldsAgainstQueenAndFigures(*b), c.Expected) << c.Fen;
    }
}

TEST(BlackKingZoneTests, ProtectedWhitePawnNextToTheKing)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"8/8/8/3k4/8/4P3/3P4/K7 b - -", false},      // e3 is not next to d5
        {"8/8/8/8/3k4/4P3/3P4/K7 b - -", true},       // king d4, e3 protected from d2
        {"8/8/8/8/8/4Pk2/3P4/K7 b - -", true},        // king f3
        {"8/8/8/8/8/4P3/3P1k2/K7 b - -", true},       // king f2
        {"8/8/8/8/8/4P3/4k3/K7 b - -", false},        // e3 unprotected
        {"8/8/8/8/8/8/3Pk3/K7 b - -", false},         // a pawn on the second rank never counts
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 8);
        EXPECT_EQ(IsProtectedWhitePawnNextToBlackKing(*b), c.Expected) << c.Fen;
    }
}

TEST(BlackKingZoneTests, KingWalksTwoSteps)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", true},
        {"7k/8/6Q1/8/8/8/8/K7 w - -", false},         // no free neighbour: the queen covers g8, g7 and h7
        {"6k1/8/R7/8/8/8/8/K4R1R w - -", false},      // only g7 free, and f6, g6 and h6 beyond it covered
        {"6k1/8/8/8/8/8/8/K4R1R w - -", true},        // g6 beyond g7 is free
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanBlackKingWalkTwoSteps(*b), c.Expected) << c.Fen;
    }
}

TEST(BlackKingZoneTests, LoneMobileHeavyFigure)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"7k/5Q2/8/8/8/2K5/8/r7 w - -", true},        // the king boxed in, only the rook moves
        {"7k/5Q2/8/8/8/2K5/8/b7 w - -", false},       // only a bishop moves
        {"7k/5Q2/8/8/p7/2K5/8/r7 w - -", false},      // the pawn a4 moves too
        {"8/5Q2/8/8/8/2K4k/8/r7 w - -", false},       // the king has a flight square
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsLoneMobileBlackFigureRookOrQueen(*b), c.Expected) << c.Fen;
    }
}

TEST(BlackKingZoneTests, WhiteQueenCoversANeighbour)
{
    const struct { const char* Fen; const char* Queen; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/8/K5Q1 w - -", "g1", true},
        {"7k/8/8/8/8/8/1NBN4/KRQR4 w - -", "c1", false},   // walled in by its own figures
        {"7k/6p1/8/8/8/8/8/Q1K5 w - -", "a1", true},       // takes on g7, next to the king
        {"k7/8/8/8/8/8/r7/Q1K5 w - -", "a1", true},        // a black figure on the way: a capture there
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanWhiteQueenCoverBlackKingNeighbour(*b, Sq(c.Queen)), c.Expected) << c.Fen;
    }
}

} // namespace
