// King-zone counters and king-field tests: the white king's free fields against the generators over
// random positions, and the positions that show the rules of the counters.
#include "search/boardfacts/KingZone.h"
#include "search/boardtests/BlackKingFlights.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(WhiteKingFreeFields, AgreeWithTheGeneratorsOnRandomPositions)
{
    std::mt19937 random(153);
    const char* materials[] = {"r", "q", "bn", "rpP", "qbNP", "rrppPP", "nnbBR", "qrbbP", "rrbbqN", "qqbpRB"};
    int sampled = 0;
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            // Free with the king on its square: by the generators on the board as it stands.
            int free = 0;
            for (int d = 0; d < 9; ++d) {
                const int f = b.WhiteKingFile + d % 3 - 1, r = b.WhiteKingRank + d / 3 - 1;
                if (d == 4 || !IsOnBoard(f, r) || IsWhiteFigure(b.Fields[MakeSquare(f, r)])) continue;
                if (!IsAttackedByBlackByGenerators(b, MakeSquare(f, r))) ++free;
            }
            ASSERT_EQ(CountWhiteKingFreeNeighbourFields(b), free) << FieldsText(b);
            ASSERT_EQ(WhiteKingHasFreeNeighbourField(b), free > 0) << FieldsText(b);
            // Lifted: exactly the legal king steps (castling aside) of White to move.
            bool step = false;
            for (const TMove& m : ListLegalMoves(b))
                if (m.From == b.WhiteKingSquare() && AbsInt(SquareFile(m.To) - SquareFile(m.From)) <= 1) step = true;
            ASSERT_EQ(WhiteKingHasFlightSquare(b), step) << FieldsText(b);
            ++sampled;
        }
    EXPECT_EQ(sampled, 3000);
}

TEST(WhiteKingFreeFields, ASquareBehindTheKingOnACheckingLine)
{
    // The rook on a1 checks along the first rank: f1 is free only while the king hides it.
    TFenBoard b("4k3/8/8/8/8/8/3PPP2/r3K3 w - -");
    EXPECT_FALSE(WhiteKingHasFlightSquare(*b));
    EXPECT_TRUE(WhiteKingHasFreeNeighbourField(*b));
    EXPECT_EQ(CountWhiteKingFreeNeighbourFields(*b), 1);
}

TEST(KingZoneCounters, FiguresNearTheKing)
{
    TFenBoard b("8/8/8/8/3K4/1P6/1N6/k7 w - -");
    // Radius 3 from a1 covers a1-d4: the king and the knight count, the pawn does not.
    EXPECT_EQ(CountWhiteFiguresNearBlackKing<1>(*b), 1);
    EXPECT_EQ(CountWhiteFiguresNearBlackKing<2>(*b), 1);
    EXPECT_EQ(CountWhiteFiguresNearBlackKing<3>(*b), 2);
    EXPECT_EQ(CountBlackFiguresNearBlackKing(*b), 0);
    TFenBoard c("8/8/8/8/8/2n5/p7/k1r2K2 w - -");
    EXPECT_EQ(CountBlackFiguresNearBlackKing(*c), 2);   // knight and rook, not the pawn
    c->Fields[Sq("a2")] = 0xA2;                         // a pawn with the blocked mark is a pawn still
    EXPECT_EQ(CountBlackFiguresNearBlackKing(*c), 2);
}

TEST(KingZoneCounters, ControllersAndDefenders)
{
    // The queen on d2 controls two zone fields of the king on a1 and counts once; the rook on b5,
    // pinned by the black bishop on a4 against its king on d7, is kept out.
    TFenBoard b("8/3K4/8/1R6/b7/8/3Q4/k7 w - -");
    EXPECT_EQ(CountWhiteFiguresControllingBlackKingZone(*b), 1);
    TFenBoard c("8/3K4/8/1R6/8/8/3Q4/k7 w - -");
    EXPECT_EQ(CountWhiteFiguresControllingBlackKingZone(*c), 2);
    TFenBoard d("8/8/8/8/8/1k1P4/3K4/8 w - -");   // kings two apart: the king, then the pawn on c4's guard
    EXPECT_EQ(CountWhiteFiguresControllingBlackKingZone(*d), 2);
    EXPECT_EQ(CountWhiteFiguresExceptPawnsControllingBlackKingZone(*d), 1);
    TFenBoard e("4K3/8/8/8/8/1p1n4/8/k1r5 w - -");
    TFieldList<23> all, figures;
    EXPECT_EQ(ListBlackDefendersOfBlackKingZone(*e, all), 3);   // the rook, the knight and the pawn
    EXPECT_EQ(ListBlackDefendersOfBlackKingZoneExceptPawns(*e, figures), 2);
    EXPECT_FALSE(figures.Contains(Sq("b3")));
    EXPECT_EQ(ListBlackDefendersOfBlackKingZone(*e, figures), 3);   // adds to the list it is given
}

TEST(KingZoneCounters, PawnsAndRootCount)
{
    TFenBoard b("4k3/8/8/8/8/8/pp6/4K3 w - -");
    EXPECT_EQ(CountBlackPawnsOnSecondRank(*b), 2);
    b->Fields[Sq("b2")] = 0xA2;
    EXPECT_EQ(CountBlackPawnsOnSecondRank(*b), 2);
    TFenBoard c("4k3/8/8/8/8/p7/8/4K3 w - -");
    EXPECT_EQ(CountBlackPawnsOnSecondRank(*c), 0);
    TFenBoard d("2rbk3/8/8/8/8/8/8/1q2K3 w - -");
    EXPECT_EQ(CountBlackFiguresNotListedAtRoot(*d), 3);
    // Less the figures the blocked-figure analysis flagged at the root (its fixed count), never below 0: the
    // fixed count counts a figure once in each pass that meets it.
    d->PlyStack->SearchState.Data.BlockedBlackOfficersAtRoot = 1;
    d->PlyStack->SearchState.Data.FixedBlackFigureCount = 2;
    EXPECT_EQ(CountBlackFiguresNotListedAtRoot(*d), 1);
    d->PlyStack->SearchState.Data.FixedBlackFigureCount = 6;
    EXPECT_EQ(CountBlackFiguresNotListedAtRoot(*d), 0);
}

struct TBoolCase {
    const char* Fen;
    bool Expected;
};

TEST(DoesWhiteRookCutOffBlackKing, Branches)
{
    const TBoolCase cases[] = {
        {"7k/6R1/8/8/8/8/8/K5B1 w - -", false},   // g7 next to the king and undefended
        {"7k/6R1/8/8/8/2B5/8/K7 w - -", true},    // g7 defended by the bishop on c3
        {"8/8/8/4k3/8/8/8/K2R4 w - -", true},     // d-file next to the king, way up to the sixth rank open
        {"8/8/8/4k3/8/3p4/8/K2R4 w - -", false},  // the way blocked
        {"8/8/8/4k3/R7/8/8/K7 w - -", true},      // the rank below the king, open to the f-file
        {"8/8/8/4k3/8/8/8/K6R w - -", false},     // the h-file is three files away
    };
    for (const TBoolCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoesWhiteRookCutOffBlackKing(*b), c.Expected) << c.Fen;
    }
}

TEST(GetRookReachToBlackKingZone, Branches)
{
    TFenBoard b("8/8/8/4k3/8/8/3p4/K7 w - -");   // king e5, a black pawn on d2
    EXPECT_EQ(GetRookReachToBlackKingZone(*b, Sq("d5")), 2);   // beside the king on its rank
    EXPECT_EQ(GetRookReachToBlackKingZone(*b, Sq("f1")), 1);   // up the f-file to rank 4
    EXPECT_EQ(GetRookReachToBlackKingZone(*b, Sq("d1")), 0);   // the pawn on d2 blocks
    EXPECT_EQ(GetRookReachToBlackKingZone(*b, Sq("a4")), 1);   // along the fourth rank
    EXPECT_EQ(GetRookReachToBlackKingZone(*b, Sq("a1")), 0);   // far from every line
}

TEST(DoBlackPawnsHoldCentre, Branches)
{
    TFenBoard full("4k3/8/2pppp2/2p5/8/8/8/4K3 w - -");   // c6 d6 e6 f6 c5
    EXPECT_TRUE(DoBlackPawnsHoldCentre(*full));
    TFenBoard fewer("4k3/8/2pppp2/8/8/8/8/4K3 w - -");     // without c5: d5 and e5 only
    EXPECT_FALSE(DoBlackPawnsHoldCentre(*fewer));
    TFenBoard none("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_FALSE(DoBlackPawnsHoldCentre(*none));
    // e6 pinned on the e-file cannot take on d5 or f5.
    TFenBoard pinned("4k3/8/3p1p2/2p1p3/8/8/8/4RK2 w - -");
    EXPECT_FALSE(DoBlackPawnsHoldCentre(*pinned));
}

} // namespace
