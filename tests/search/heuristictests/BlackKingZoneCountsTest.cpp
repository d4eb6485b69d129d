// The black king zone counts and the blocked black figures: the neighbourhood counters and the
// reachable ring fields against plain counts over seeded positions, and tables of the rules' edges.
#include <vector>

#include "search/kingwalks/BlackKingZoneCounts.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(BlackKingZoneCounts, AgreeWithPlainCountsOnRandomPositions)
{
    std::mt19937 random(9119);
    const char* materials[] = {"ppp", "QRrbnpP", "PPPPnnbb", "qrbnpppPPP", "RBNPPPPppp", "QQR"};
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            const int king = b.BlackKingSquare();
            TChessboard lifted = b;
            lifted.Fields[king] = EMPTY;
            // The white king's own square counts as attacked.
            auto isFree = [&](int sq) {
                return !IsBlackFigure(lifted.Fields[sq]) && sq != b.WhiteKingSquare() && !IsAttackedByWhiteByGenerators(lifted, sq);
            };
            bool pawnNext = false;
            int officers = 0, units = 0;
            u32 reachable = 0;
            for (int sq = 0; sq < 64; ++sq) {
                const u8 code = b.Fields[sq];
                const int d = KingDistance(sq, king);
                if (d == 1 && code == BPAWN) pawnNext = true;
                if (d == 1 && IsBlackFigure(code)) ++units;
                if (d == 1 && IsBlackFigure(code) && code != BPAWN) ++officers;
                if (d != 2 || !isFree(sq)) continue;
                for (int via = 0; via < 64; ++via)
                    if (KingDistance(via, king) == 1 && KingDistance(via, sq) == 1 && isFree(via)) {
                        ++reachable;
                        break;
                    }
            }
            ASSERT_EQ(IsBlackPawnNextToBlackKing(b), pawnNext) << FieldsText(b);
            ASSERT_EQ(CountBlackOfficersNextToBlackKing(b), officers) << FieldsText(b);
            ASSERT_EQ(CountBlackFiguresNextToBlackKing(b), units) << FieldsText(b);
            ASSERT_EQ(CountBlackKingReachableFieldsAtDistanceTwo(b, 2), reachable) << FieldsText(b);
        }
}

// Every black officer with each square it could step to held by a black unit other than the king, walked
// square by square, on crowded random positions.
TEST(BlackKingZoneCounts, BlockedOfficersAgreeWithASquareWalkOnRandomPositions)
{
    std::mt19937 random(5521);
    const char* materials[] = {"ppppppppbn", "pppppppprbq", "ppppppppnnP", "pppppppprr"};
    int blocked = 0;
    for (const char* men : materials)
        for (int i = 0; i < 400; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            // Every other position with its empty squares filled with black pawns, where blocked officers abound
            // (the routine reads the squares alone).
            if (i % 2)
                for (u8& f : b.Fields)
                    if (f == EMPTY) f = BPAWN;
            bool all = true;
            for (int sq = 0; sq < 64 && all; ++sq) {
                const u8 code = b.Fields[sq];
                if (code != BQUEEN && code != BROOK && code != BBISHOP && code != BKNIGHT) continue;
                for (int to = 0; to < 64; ++to) {
                    const int df = AbsInt(SquareFile(to) - SquareFile(sq)), dr = AbsInt(SquareRank(to) - SquareRank(sq));
                    const bool step = code == BKNIGHT ? df * dr == 2
                                      : code == BQUEEN ? KingDistance(to, sq) == 1
                                      : code == BROOK  ? df + dr == 1
                                                       : df == 1 && dr == 1;
                    if (step && (!IsBlackFigure(b.Fields[to]) || b.Fields[to] == BKING)) all = false;
                }
            }
            TFieldList<23> scratch;
            ASSERT_EQ(AreBlackOfficersBlockedIn(b, scratch), all) << FieldsText(b);
            blocked += all ? 1 : 0;
        }
    EXPECT_GT(blocked, 0);
}

TEST(BlackKingZoneCounts, ReachableRingFieldsNeedAFreeFieldBetween)
{
    // King h8: the rook covers g7 and g8 and h7 holds its own pawn, so f7, f6 and h6 are free but out of reach.
    TFenBoard c("7k/7p/8/8/1B6/8/8/6RK w - -");
    EXPECT_EQ(CountBlackKingReachableFieldsAtDistanceTwo(*c, 2), 0u);
    TFenBoard open("7k/8/8/8/8/8/8/6K1 w - -");
    EXPECT_EQ(CountBlackKingReachableFieldsAtDistanceTwo(*open, 2), 5u);
}

TEST(BlackKingZoneCounts, WhiteFiguresOnTheZone)
{
    // King e8: the queen on e1 and the knight on c5 bear on the zone, the rook on a1 does not, the white
    // king is never counted; a figure bearing on several fields counts once.
    TFenBoard b("4k3/8/8/2N5/8/8/8/R3Q1K1 b - -");
    EXPECT_EQ(CountWhiteFiguresAttackingBlackKingZone(*b), 2);
    TFenBoard alone("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(CountWhiteFiguresAttackingBlackKingZone(*alone), 0);
}

// A board whose squares are the placement's (black pawns may stand on the first rank): the tests below
// read the squares alone, with the tracked white figure fields off.
void PlaceUnits(TChessboard& b, const char* placement)
{
    for (u8& f : b.Fields) f = EMPTY;
    int file = 0, rank = 7;
    for (const char* p = placement; *p; ++p) {
        if (*p == '/') file = 0, --rank;
        else if (*p >= '1' && *p <= '8') file += *p - '0';
        else b.Fields[MakeSquare(file++, rank)] = FigureCodeByLetter[(u8)*p];
    }
    b.FigureFieldsValid = 0;
    u8* counts = b.FigureCounts();
    for (int i = 0; i < 10; ++i) counts[i] = 0;
    for (u8 code : b.Fields) {
        static constexpr u8 order[10] = {WQUEEN, BQUEEN, WROOK, BROOK, WBISHOP, BBISHOP, WKNIGHT, BKNIGHT, WPAWN, BPAWN};
        for (int i = 0; i < 10; ++i) counts[i] += code == order[i];
    }
}

TEST(BlackKingZoneCounts, BlockedOfficers)
{
    struct TCase {
        const char* Placement;
        bool Blocked;
    } cases[] = {
        {"4k3/8/8/8/8/8/1p6/b3K3", true},     // the bishop's one diagonal neighbour holds its pawn
        {"8/8/8/8/8/8/1k6/b3K3", false},      // the king there leaves the way open
        {"4k3/pppp4/8/8/8/8/8/4K3", true},    // only the king and pawns: nothing to block
        {"4k3/8/8/8/8/8/p7/rp2K3", true},     // the rook on a1 walled in by its pawns
        {"4k3/8/8/8/8/8/p7/r3K3", false},     // b1 empty
        {"4k3/8/8/8/8/1p6/2p5/n3K3", true},   // the knight's jumps b3 and c2 held
        {"4k3/8/8/8/8/8/pp6/qp2K3", true},    // the queen's three neighbours held
        {"4k3/8/8/8/8/8/pP6/qp2K3", false},   // a white unit on b2
    };
    for (const TCase& c : cases) {
        TFenBoard b("4k3/8/8/8/8/8/8/4K3 b - -", 10);
        PlaceUnits(*b, c.Placement);
        TFieldList<23> scratch;
        EXPECT_EQ(AreBlackOfficersBlockedIn(*b, scratch), c.Blocked) << c.Placement;
        EXPECT_EQ(scratch.Count, 0) << c.Placement;
    }
}

TEST(BlackKingZoneCounts, CaptureLeavingBlackFiguresImmobile)
{
    TFenBoard parent("4k3/8/8/8/8/8/8/4K3 w - -");
    PlaceUnits(*parent, "4k3/8/8/8/8/1n6/p7/rp2K2R");
    parent->BlackRooks = 1, parent->BlackKnights = 1, parent->BlackPawns = 2;
    std::vector<TChessboard> chain(2, *parent);
    chain[1].Parent = &chain[0];
    // White took the knight on b3: the rook left on a1 is walled in.
    chain[1].LastMove = TMove{Sq("h1"), Sq("b3"), 0, 0};
    chain[1].Fields[Sq("b3")] = WROOK;
    chain[1].Fields[Sq("h1")] = EMPTY;
    chain[1].BlackKnights = 0;
    EXPECT_TRUE(DidWhiteCaptureLeaveBlackFiguresImmobile(chain[1]));
    chain[1].Fields[Sq("b1")] = EMPTY;
    EXPECT_FALSE(DidWhiteCaptureLeaveBlackFiguresImmobile(chain[1]));
    chain[1].Fields[Sq("b1")] = BPAWN;
    // A pawn taken: false whatever stands where.
    chain[0].Fields[Sq("b3")] = BPAWN;
    EXPECT_FALSE(DidWhiteCaptureLeaveBlackFiguresImmobile(chain[1]));
    // The last officer taken: true.
    chain[0].Fields[Sq("b3")] = BKNIGHT;
    chain[1].Fields[Sq("a1")] = EMPTY;
    chain[1].Fields[Sq("b1")] = EMPTY;
    chain[1].BlackRooks = 0;
    EXPECT_TRUE(DidWhiteCaptureLeaveBlackFiguresImmobile(chain[1]));
}

TEST(BlackKingZoneCounts, QueenWithoutSafeSquare)
{
    struct TCase {
        const char* Placement;
        bool NoSquare;
    } cases[] = {
        {"4k3/8/8/8/8/8/pp6/qp2K3", true},      // every line closed by its own units at once
        {"4k3/8/8/8/8/8/8/q3K3", false},        // open lines
        {"4k3/8/8/8/8/1P6/pp6/qR2K3", false},   // b1: the rook is undefended, the queen takes it
        {"4k3/8/8/8/8/8/np6/qR1RK3", true},     // b1 defended by the rook on d1, and Black does not cover it
        {"4k3/8/8/8/8/8/pp6/qR1RK3", false},    // the pawn on a2 covers b1
    };
    for (const TCase& c : cases) {
        TFenBoard b("4k3/8/8/8/8/8/8/4K3 b - -", 10);
        PlaceUnits(*b, c.Placement);
        EXPECT_EQ(HasBlackQueenNoSafeSquare(*b, Sq("a1")), c.NoSquare) << c.Placement;
    }
}

} // namespace
