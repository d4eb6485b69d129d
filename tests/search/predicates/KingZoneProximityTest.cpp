// The proximity counts around the black king: the reach rule against a plain model over seeded
// positions, and tables of the windows and their edges.
#include "search/boardfacts/KingZoneProximity.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Plain model of the reach rule: within `near` king steps of the black king, or a field next to the king
// (or the king's own) lies on one of the unit's lines with every field strictly between empty.
bool ReachesZoneByModel(const TChessboard& b, int field)
{
    const u8 type = FigureType(b.Fields[field]);
    const int f = SquareFile(field), r = SquareRank(field), kd = KingDistance(field, b.BlackKingSquare());
    if (type == FT_KNIGHT) {
        const int df = AbsInt(f - b.BlackKingFile), dr = AbsInt(r - b.BlackKingRank);
        return kd <= 3 && df + dr <= 5;
    }
    if (type != FT_BISHOP && type != FT_ROOK && type != FT_QUEEN) return false;
    if (kd <= (type == FT_ROOK ? 1 : 2)) return true;
    for (int z = 0; z < 64; ++z) {
        if (z == field || KingDistance(z, b.BlackKingSquare()) > 1) continue;
        const int zf = SquareFile(z), zr = SquareRank(z);
        const bool straight = zf == f || zr == r, diagonal = AbsInt(zf - f) == AbsInt(zr - r);
        if (!((straight && (type & FT_ROOK)) || (diagonal && (type & FT_BISHOP)))) continue;
        if (IsLineBetweenEmpty(b.Fields, f, r, zf, zr)) return true;
    }
    return false;
}

TEST(KingZoneProximity, ReachAgreesWithThePlainModelOnRandomPositions)
{
    std::mt19937 random(6163);
    const char* materials[] = {"Qp", "RRpP", "BBNnp", "QRBNppP", "QQrbPPP", "NNRbbq"};
    int units = 0;
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            u8 heavy = 0, minor = 0, queens = 0;
            for (int sq = 0; sq < 64; ++sq) {
                const u8 code = b.Fields[sq];
                if (code == EMPTY || code == WKING || code == BKING) continue;
                const bool reaches = ReachesZoneByModel(b, sq);
                ASSERT_EQ(DoesWhiteFigureReachBlackKingZone(b, sq), reaches) << FieldsText(b) << " " << SquareName(sq);
                ++units;
                if (reaches && (code == WQUEEN || code == WROOK)) ++heavy;
                if (reaches && (code == WBISHOP || code == WKNIGHT)) ++minor;
                if (reaches && code == WQUEEN) ++queens;
            }
            ASSERT_EQ(CountWhiteQueensAndRooksNearBlackKing(b), heavy) << FieldsText(b);
            ASSERT_EQ(CountWhiteBishopsAndKnightsNearBlackKing(b), minor) << FieldsText(b);
            b.FigureFieldsValid = 0;
            ASSERT_EQ(CountWhiteQueensControllingBlackKingZone(b), queens) << FieldsText(b);
        }
    EXPECT_GT(units, 4000);
}

TEST(KingZoneProximity, ReachRuleEdges)
{
    struct TCase {
        const char* Fen;
        const char* Unit;
        bool Reaches;
    } cases[] = {
        {"8/8/8/8/3k1R2/8/8/4K3 b - -", "f4", true},    // rook two files away on the king's rank
        {"8/8/8/5R2/8/3k4/8/4K3 b - -", "f5", false},   // two files and two ranks away
        {"8/8/8/8/3k3R/8/8/4K3 b - -", "h4", true},     // the way along the rank is open
        {"8/8/8/8/3kpR2/8/8/4K3 b - -", "f4", true},    // the first field next to the king is never looked at
        {"8/8/8/8/3k2pR/8/8/4K3 b - -", "h4", false},   // a unit before that field closes the way
        {"6Q1/8/8/8/8/8/1k6/4K3 b - -", "g8", true},    // queen on a diagonal towards the king
        {"6Q1/8/8/3p4/8/8/1k6/4K3 b - -", "g8", false}, // the diagonal closed before the zone
        {"4K3/8/8/8/8/8/1k6/1n4Q1 b - -", "g1", true},  // queen along the first rank to c1; b1 not looked at
        {"4K3/8/8/8/8/8/1k6/2n3Q1 b - -", "g1", true},  // the unit on c1, the first field next to the king, is not looked at
        {"4K3/8/8/8/8/8/1k6/3n2Q1 b - -", "g1", false}, // one on d1 closes the way
        {"8/8/8/2N5/8/8/1k6/4K3 b - -", "c5", true},    // knight: distance 3, sum 4
        {"8/8/8/8/8/4N3/1k6/4K3 b - -", "e3", true},    // knight three files, one rank away
        {"8/8/8/4N3/8/8/1k6/4K3 b - -", "e5", false},   // three files and three ranks: sum 6
        {"8/8/8/8/8/8/1k6/B3K3 b - -", "a1", true},     // bishop next to the king
        {"8/8/8/8/B7/8/1k6/4K3 b - -", "a4", true},     // bishop two ranks away: within distance 2, no line needed
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 10);
        EXPECT_EQ(DoesWhiteFigureReachBlackKingZone(*b, Sq(c.Unit)), c.Reaches) << c.Fen;
    }
}

TEST(KingZoneProximity, TrackedQueenOnly)
{
    // Two queens, both controlling; with tracking the count looks at the tracked queen alone.
    TFenBoard b("4K2Q/8/8/8/8/8/2k5/6Q1 w - -");
    b->FigureFieldsValid = 0;
    EXPECT_EQ(CountWhiteQueensControllingBlackKingZone(*b), 2);
    b->FigureFieldsValid = 1;
    b->WhiteQueenField = (i8)Sq("h8");
    EXPECT_EQ(CountWhiteQueensControllingBlackKingZone(*b), 1);
    b->WhiteQueens = 0;
    EXPECT_EQ(CountWhiteQueensControllingBlackKingZone(*b), 0);
}

TEST(KingZoneProximity, RadiusWindows)
{
    // Black king d5: radius 0 spans c4-e6, radius 1 b3-f7.
    TFenBoard b("8/1p3p2/4n3/3k4/8/1p6/1P6/4K3 w - -");
    EXPECT_TRUE(IsBlackFigureNearBlackKing(*b, 0));                   // the knight on e6
    EXPECT_EQ(CountBlackPawnsWithinRadiusOfBlackKing(*b, 0), 0);
    EXPECT_EQ(CountBlackPawnsWithinRadiusOfBlackKing(*b, 1), 3);      // b7, f7, b3
    TFenBoard lone("8/8/8/3k4/8/8/8/4K3 w - -");
    EXPECT_FALSE(IsBlackFigureNearBlackKing(*lone, 7));               // the king itself never counts
    EXPECT_FALSE(IsBlackFigureNearBlackKing(*lone, -3));              // an empty window
    EXPECT_EQ(CountBlackPawnsWithinRadiusOfBlackKing(*lone, 7), 0);
}

TEST(KingZoneProximity, WhitePawnWindowWidenedToTheSecondRank)
{
    struct TCase {
        const char* Fen;
        u8 Count;
    } cases[] = {
        {"8/8/8/8/3k4/8/3P4/4K3 w - -", 1},   // king on rank index 3: window 2-4 widened to 1-4
        {"8/8/8/3k4/8/3P4/3P4/4K3 w - -", 0}, // king on rank index 4: window 3-5, d3 and d2 outside
        {"8/8/8/3k4/3P4/8/3P4/4K3 w - -", 1}, // the same window: d4 inside
        {"8/8/8/8/8/3k4/3P4/4K3 w - -", 1},   // king on rank index 2: window 1-3
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CountWhitePawnsWithinRadiusOfBlackKing(*b, 0), c.Count) << c.Fen;
    }
}

TEST(KingZoneProximity, DiagonalNeighbourNextToTheKing)
{
    TFenBoard b("8/8/8/8/8/8/1k6/4K3 w - -");
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(*b, Sq("a1")), 255);   // b2 holds the king itself
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(*b, Sq("d4")), Sq("c3"));   // c3, then c5, e3, e5
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(*b, Sq("h8")), 255);
    TFenBoard corner("8/8/8/8/8/8/2k5/4K3 w - -");
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(*corner, Sq("a1")), Sq("b2"));   // the one neighbour on the board
}

TEST(KingZoneProximity, WhitePawnInArea)
{
    TFenBoard one("4k3/8/8/8/8/8/3P4/4K3 w - -");
    EXPECT_TRUE(HasWhitePawnInArea(*one, 2, 0, 4, 1));
    EXPECT_FALSE(HasWhitePawnInArea(*one, 4, 0, 7, 7));
    TFenBoard two("4k3/8/8/8/8/6P1/3P4/4K3 w - -");
    EXPECT_TRUE(HasWhitePawnInArea(*two, 5, 2, 7, 2));
    EXPECT_FALSE(HasWhitePawnInArea(*two, 0, 3, 7, 7));
    TFenBoard none("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_FALSE(HasWhitePawnInArea(*none, 0, 0, 7, 7));
    // The counter says one pawn, but none stands there.
    none->WhitePawns = 1;
    EXPECT_FALSE(HasWhitePawnInArea(*none, 0, 0, 7, 7));
}

} // namespace

// The window counts against a square-by-square walk of the window (ranks and files within radius + 1 of the
// black king, clipped to the board), for every radius.
TEST(KingZoneProximity, WindowCountsAgreeWithASquareWalkOnRandomPositions)
{
    std::mt19937 random(7741);
    const char* materials[] = {"pppPPP", "ppppPPPPnb", "QrbPp", "pppppppPPPPPPP"};
    for (const char* men : materials)
        for (int i = 0; i < 200; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            for (int radius = 0; radius <= 7; ++radius) {
                int blackPawns = 0, whitePawns = 0;
                bool blackFigure = false;
                for (int sq = 0; sq < 64; ++sq) {
                    const int df = AbsInt(SquareFile(sq) - b.BlackKingFile), dr = SquareRank(sq) - b.BlackKingRank;
                    if (df > radius + 1) continue;
                    const bool inRanks = AbsInt(dr) <= radius + 1;
                    // The white pawns' window reaches down to the second rank when it would stop at the third.
                    const bool widened = b.BlackKingRank - radius - 1 == 2 && SquareRank(sq) == 1;
                    if (inRanks && b.Fields[sq] == BPAWN) ++blackPawns;
                    if ((inRanks || widened) && b.Fields[sq] == WPAWN) ++whitePawns;
                    if (inRanks && IsBlackFigure(b.Fields[sq]) && sq != b.BlackKingSquare()) blackFigure = true;
                }
                ASSERT_EQ(CountBlackPawnsWithinRadiusOfBlackKing(b, radius), blackPawns) << FieldsText(b) << " radius " << radius;
                ASSERT_EQ(CountWhitePawnsWithinRadiusOfBlackKing(b, radius), whitePawns) << FieldsText(b) << " radius " << radius;
                ASSERT_EQ(IsBlackFigureNearBlackKing(b, radius), blackFigure) << FieldsText(b) << " radius " << radius;
            }
        }
}
