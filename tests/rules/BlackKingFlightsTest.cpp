// Flight squares of the kings and the classification of the black king's room.
#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/LiftedBoards.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/kingwalks/BlackKingFlightRatings.h"
#include "search/kingwalks/BlackKingZoneCounts.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "tests/rules/AttacksTestBoards.h"
#include "tests/support/XRayAttackReference.h"

namespace {

u8 RateBlackKingFlightFields(const TChessboard& b, u8 limit, u8 mode)
{
    return RateBlackKingFlightFieldsAmong(b, limit, mode, BlackKingOpenNeighbours(b));
}
u8 RateBlackKingFlightFieldsEdgeHalved(const TChessboard& b, u8 limit) { return RateBlackKingFlightFieldsEdgeHalvedAmong(b, limit, BlackKingOpenNeighbours(b)); }

// Free squares of the black king by brute force: each step made on a copy.
int RefFlightCount(const TChessboard& b)
{
    int n = 0;
    const int k = b.BlackKingSquare();
    for (int sq = 0; sq < 64; ++sq) {
        if (KingDistance(sq, k) != 1 || Ref::Black(b.Fields[sq])) continue;
        u8 f[64];
        std::memcpy(f, b.Fields, 64);
        f[sq] = BKING;
        f[k] = EMPTY;
        if (!Ref::AttackedBy(f, sq, true)) ++n;
    }
    return n;
}

TEST(BlackKingFlightsTest, FlightSquaresMatchBruteForce)
{
    std::mt19937 rng(1234);
    for (int n = 0; n < 1500; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, 16), false);
        const int expected = RefFlightCount(b);
        SCOPED_TRACE(Ref::Placement(b.Fields));
        ASSERT_EQ(BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank), expected > 0);
        ASSERT_EQ(CountBlackKingFreeFieldsAround(b, b.BlackKingFile, b.BlackKingRank), expected);
        ASSERT_EQ(HasBlackKingMoreFlightSquaresEdgeOnce(b, 0), expected > 0);
    }
}

// The counters read White's attacks from one set; here they meet the same counts made square by square
// with the single attack test, on every square of random boards (the king lifted where the counter lifts it).
TEST(BlackKingFlightsTest, CountersAgreeWithSquareBySquareCounts)
{
    std::mt19937 rng(20261228);
    for (int n = 0; n < 600; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, 20), false);
        if (n % 3 == 1) b.FigureFieldsValid = 0;
        SCOPED_TRACE(Ref::Placement(b.Fields));
        TChessboard lifted = b;
        lifted.Fields[b.BlackKingSquare()] = EMPTY;
        const auto freeOn = [](const TChessboard& x, int sq) {
            return !IsBlackFigure(x.Fields[sq]) && !IsFieldAttackedByWhite(x, SquareFile(sq), SquareRank(sq));
        };
        for (int f = -1; f <= 8; ++f)
            for (int r = -1; r <= 8; ++r) {
                int free = 0, edge = 0;
                for (int sq = 0; sq < 64; ++sq)
                    if (std::max(std::abs(SquareFile(sq) - f), std::abs(SquareRank(sq) - r)) == 1 && freeOn(lifted, sq))
                        ++free, edge += IsEdgeSquare(SquareFile(sq), SquareRank(sq));
                ASSERT_EQ(CountBlackKingFreeFieldsAround(b, f, r), free) << f << " " << r;
                ASSERT_EQ(CountBlackKingFreeFieldsAroundEdgeHalf(b, f, r), free - edge / 2) << f << " " << r;
            }
        int inner = 0, edge = 0, ring = 0, liftedRing = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const int d = KingDistance(sq, b.BlackKingSquare());
            if (d == 1 && freeOn(lifted, sq)) ++(IsEdgeSquare(SquareFile(sq), SquareRank(sq)) ? edge : inner);
            if (d == 2 && freeOn(b, sq)) ++ring;
            if (d == 2 && freeOn(lifted, sq)) ++liftedRing;
        }
        ASSERT_EQ(CountBlackKingFreeFieldsAtDistanceTwo(b, 2), liftedRing);
        ASSERT_EQ(FreeFieldsOfLiftedBlackKing(b), inner + edge);
        // The free fields two steps away that a free field next to the king leads to, field by field.
        u32 reached = 0;
        for (int sq = 0; sq < 64; ++sq) {
            if (KingDistance(sq, b.BlackKingSquare()) != 2 || !freeOn(lifted, sq)) continue;
            for (int via = 0; via < 64; ++via)
                if (KingDistance(via, b.BlackKingSquare()) == 1 && KingDistance(via, sq) == 1 && freeOn(lifted, via)) {
                    ++reached;
                    break;
                }
        }
        ASSERT_EQ(CountBlackKingReachableFieldsAtDistanceTwo(b, 2), reached);
        for (int k = 0; k <= 8; ++k) ASSERT_EQ(HasBlackKingMoreFlightSquaresEdgeOnce(b, (u8)k), inner + (edge > 0) > k) << k;
        ASSERT_EQ(CountBlackKingFreeFieldsAtDistanceTwo(b), std::min(ring, 3));
    }
}

// Within a large allowance the classification is the plain count of the free squares around the lifted king
// (x-ray attacks, edge squares halved for the twin), here against the single x-ray test square by square on
// random boards, tracked figure squares in use or not.
TEST(BlackKingFlightsTest, ClassificationCountsMatchXRayTestsSquareBySquare)
{
    std::mt19937 rng(20261229);
    for (int n = 0; n < 800; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, 20), false);
        if (n % 3 == 1) b.FigureFieldsValid = 0;
        SCOPED_TRACE(Ref::Placement(b.Fields));
        TChessboard lifted = b;
        lifted.Fields[b.BlackKingSquare()] = EMPTY;
        int free = 0, edge = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (KingDistance(sq, b.BlackKingSquare()) == 1 && !IsBlackFigure(lifted.Fields[sq]) &&
                !IsFieldXRayAttackedByWhite(lifted, SquareFile(sq), SquareRank(sq)))
                ++free, edge += IsEdgeSquare(SquareFile(sq), SquareRank(sq));
        for (const u8 mode : {0, 1, 254}) {
            ASSERT_EQ(ClassifyBlackKingFlightSquares(b, 8, mode), free) << (int)mode;
            ASSERT_EQ(ClassifyBlackKingFlightSquaresAlt(b, 8, mode), free - edge / 2) << (int)mode;
        }
        // The surrounded-king raters count the same squares (they ask the x-ray test only on the lines of
        // the tracked sliders when the tracking is in use).
        ASSERT_EQ(RateBlackKingFlightFields(b, 8, 0), free);
        ASSERT_EQ(RateBlackKingFlightFieldsEdgeHalved(b, 8), free - edge / 2);
    }
}

// The surround tests pass a move at once when the open neighbours of the black king are within the
// allowance, without asking the classification: that stands only if no classification, for any allowance
// and mode the tests use, exceeds their count. Random boards of few and of many men, tracked figure squares in use or not.
TEST(BlackKingFlightsTest, ClassificationsStayWithinTheFlightBound)
{
    struct TCase {
        unsigned Seed;
        int MaxMen;
        int Boards;
    };
    const TCase cases[] = {{20270101, 8, 600}, {20270102, 16, 800}, {20270103, 24, 800}, {20270104, 30, 800}};
    for (const TCase& t : cases) {
        std::mt19937 rng(t.Seed);
        int exceeded = 0;
        for (int n = 0; n < t.Boards; ++n) {
            TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, t.MaxMen), false);
            if (n % 3 == 1) b.FigureFieldsValid = 0;
            SCOPED_TRACE(Ref::Placement(b.Fields));
            u64 openSet = 0;
            for (int sq = 0; sq < 64; ++sq)
                if (KingDistance(sq, b.BlackKingSquare()) == 1 && !IsBlackFigure(b.Fields[sq]) &&
                    !AttackScan::IsAttackedByWhiteKingPawnOrKnight(b, SquareFile(sq), SquareRank(sq)))
                    openSet |= 1ull << sq;
            const int bound = CountSquares(openSet);
            ASSERT_EQ(BlackKingOpenNeighbours(b), openSet);
            for (int limit = -1; limit <= 8; ++limit) {
                // Over the limit the set itself; at or below it nothing, or the set when it is still over.
                const u64 over = BlackKingOpenNeighboursOver(b, limit);
                ASSERT_EQ(over, bound > limit ? openSet : over == 0 ? 0 : openSet) << limit;
                ASSERT_EQ(MayBlackKingFlightsExceed(b, limit), bound > limit) << limit;
            }
            for (int allowance = 0; allowance <= 8; ++allowance)
                for (const u8 mode : {0, 1, 254}) {
                    const int plain = ClassifyBlackKingFlightSquares(b, (u8)allowance, mode);
                    const int halved = ClassifyBlackKingFlightSquaresAlt(b, (u8)allowance, mode);
                    ASSERT_LE(plain, bound) << allowance << " " << (int)mode;
                    ASSERT_LE(halved, bound) << allowance << " " << (int)mode;
                    exceeded += plain > allowance;
                }
        }
        // The boards reach the classification's later stages, not only its first count.
        EXPECT_GT(exceeded, t.Boards) << t.Seed;
    }
    // Without a king the classification is 0 and never exceeds an allowance; a king off the board is asked.
    TChessboard none = BoardFrom("8/8/8/3k4/8/8/8/K7", false);
    none.BlackKingFile = -1;
    EXPECT_FALSE(MayBlackKingFlightsExceed(none, 0));
    none.BlackKingFile = 15;
    EXPECT_TRUE(MayBlackKingFlightsExceed(none, 8));
}

// The classification's count by the plain rule, square by square: the free squares of the lifted king by
// the x-ray test; over the allowance, the black figures next to the king that no other black figure defends
// and that White's attacker list (with batteries) holds twice are taken off one after the other in
// file-major order, and the free squares are counted again. -1 when the line or corner pattern may answer
// first; `removed` says whether a figure was taken off.
int RefClassifiedCount(const TChessboard& b, int allowance, bool halved, bool& removed)
{
    removed = false;
    const int king = b.BlackKingSquare();
    const auto count = [&](const TChessboard& x) {
        int free = 0, edge = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (KingDistance(sq, king) == 1 && !IsBlackFigure(x.Fields[sq]) && !IsFieldXRayAttackedByWhite(x, SquareFile(sq), SquareRank(sq)))
                ++free, edge += IsEdgeSquare(SquareFile(sq), SquareRank(sq));
        return halved ? free - edge / 2 : free;
    };
    TChessboard probe = b;
    probe.Fields[king] = EMPTY;
    const int first = count(probe);
    if (first <= allowance) return first;
    if (first == 4 && allowance == 3 && b.WhiteQueens + b.WhiteRooks > 0) return -1;
    probe.BlackKingFile = 15;
    AttackScan::AnyNeighbourFileMajor(b.BlackKingFile, b.BlackKingRank, [&](int sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        u8 list[16];
        if (IsBlackFigure(probe.Fields[sq]) && !probe.IsFieldAttackedByBlack(f, r) &&
            AttackScan::ListAttackers<true, true, AttackScan::EPinned::Ignore, true>(probe, f, r, list) >= 2) {
            probe.Fields[sq] = EMPTY;
            removed = true;
        }
        return false;
    });
    probe.BlackKingFile = b.BlackKingFile;
    return count(probe);
}

// The recount asks the defence and attacker tests only of the black figures White attacks on the board
// before any is taken off, and of all once one is; here against the plain rule, for every allowance and
// mode the surround tests use: the count alone (mode 0) gives the recounted squares, the per-square tests
// (modes 1 and 254) those or 0. Random boards of few and many men, tracked figure squares in use or not.
TEST(BlackKingFlightsTest, RecountMatchesThePlainRule)
{
    struct TCase {
        unsigned Seed;
        int MaxMen;
        int Boards;
    };
    const TCase cases[] = {{20270121, 12, 3000}, {20270122, 20, 3000}, {20270123, 26, 3000}, {20270124, 32, 3000}};
    constexpr u8 kNear[] = {BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};
    for (const TCase& t : cases) {
        std::mt19937 rng(t.Seed);
        int recounted = 0;
        for (int n = 0; n < t.Boards; ++n) {
            TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, t.MaxMen), false);
            if (n % 2 == 0) {
                // Black figures on some of the king's free neighbours, so that the recount has figures to
                // take off and lines that open behind them.
                u8 fields[64];
                std::memcpy(fields, b.Fields, 64);
                for (int sq = 0; sq < 64; ++sq)
                    if (KingDistance(sq, b.BlackKingSquare()) == 1 && fields[sq] == EMPTY && rng() % 2 == 0 &&
                        SquareRank(sq) != 0 && SquareRank(sq) != 7)
                        fields[sq] = kNear[rng() % std::size(kNear)];
                // Kept only where the board's counters accept it (no more figures of a kind than they hold).
                TChessboard filled = BoardFromPlacement(Ref::Placement(fields));
                if (filled.RecomputeFromSquares(true)) b = BoardFrom(Ref::Placement(fields), false);
            }
            if (n % 3 == 1) b.FigureFieldsValid = 0;
            SCOPED_TRACE(Ref::Placement(b.Fields));
            bool takenOff = false;
            for (int allowance = 0; allowance <= 8; ++allowance)
                for (const bool halved : {false, true}) {
                    bool removed = false;
                    const int expected = RefClassifiedCount(b, allowance, halved, removed);
                    if (expected < 0) continue;
                    takenOff = takenOff || removed;
                    for (const u8 mode : {0, 1, 254}) {
                        const int got = halved ? ClassifyBlackKingFlightSquaresAlt(b, (u8)allowance, mode)
                                               : ClassifyBlackKingFlightSquares(b, (u8)allowance, mode);
                        if (mode == 0 || expected <= allowance) ASSERT_EQ(got, expected) << allowance << " " << halved << " " << (int)mode;
                        else ASSERT_TRUE(got == expected || got == 0) << got << " " << expected << " " << allowance << " " << (int)mode;
                    }
                }
            recounted += takenOff;
        }
        // The boards take figures off, not only count.
        EXPECT_GT(recounted, t.Boards / 40) << t.Seed;
    }
}

// A figure taken off can open a line onto the next one: a battery behind it then attacks that one twice
// although White did not attack it before. The boards in a table, each against the plain rule too.
TEST(BlackKingFlightsTest, RecountAfterALineOpens)
{
    struct TCase {
        const char* Placement;
        u8 Allowance;
        int Expected;
    };
    const TCase cases[] = {
        {"8/8/1QRnn3/4k3/8/8/8/7K", 2, 4},    // d6 goes, then e6 behind it: d5 e4 f4 f5
        {"8/5p2/1QRnn3/4k3/8/8/8/7K", 2, 5},  // the pawn on f7 holds e6: f6 stays free
        {"8/8/1BRnn3/4k3/8/8/8/7K", 2, 5},    // a bishop behind the rook is no second attacker: none goes
        {"8/8/RRnn4/3k4/8/8/8/7K", 1, 5},     // two rooks: c6 goes, then d6 behind it: c4 c5 d4 e4 e5
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Placement);
        const TChessboard b = BoardFrom(t.Placement, false);
        bool removed = false;
        ASSERT_EQ(RefClassifiedCount(b, t.Allowance, false, removed), t.Expected);
        ASSERT_EQ(ClassifyBlackKingFlightSquares(b, t.Allowance, 0), t.Expected);
    }
}

// The capture test visits only the neighbours that hold a black figure; here against the walk over all
// eight neighbours in file-major order with the same test of each square.
TEST(BlackKingFlightsTest, UndefendedFigureCaptureMatchesTheWalkOverAllNeighbours)
{
    const auto walk = [](const TChessboard& b) {
        return AttackScan::AnyNeighbourFileMajor(b.BlackKingFile, b.BlackKingRank, [&](int sq) {
            const int f = SquareFile(sq), r = SquareRank(sq);
            const u8 code = b.Fields[sq];
            if (!IsBlackFigure(code) || code == BKING || b.IsFieldAttackedByBlackExceptKing(f, r)) return false;
            if (b.WhiteKingFile >= 0 && KingDistance(b.WhiteKingFile, b.WhiteKingRank, f, r) == 1) {
                u8 attacker;
                return b.FindWhiteAttackerOfFieldExceptKing(f, r, &attacker);
            }
            u8 list[16];
            const u8 count = ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, f, r, list);
            bool plain = false;
            for (int i = 0; i < count; ++i) plain |= list[i] < 64;
            return count >= 2 && plain;
        });
    };
    struct TCase {
        unsigned Seed;
        int MaxMen;
        int Boards;
    };
    const TCase cases[] = {{20270111, 10, 1500}, {20270112, 20, 2000}, {20270113, 30, 2000}};
    for (const TCase& t : cases) {
        std::mt19937 rng(t.Seed);
        int found = 0;
        for (int n = 0; n < t.Boards; ++n) {
            TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, t.MaxMen), false);
            if (n % 3 == 1) b.FigureFieldsValid = 0;
            SCOPED_TRACE(Ref::Placement(b.Fields));
            const bool expected = walk(b);
            ASSERT_EQ(CanWhiteCaptureUndefendedFigureNearBlackKing(b), expected);
            found += expected;
        }
        EXPECT_GT(found, 10) << t.Seed;
    }
}

// A tracking with a stale slider slot is not used: the raters' counts are those of the square-by-square
// x-ray test, which then scans the rays.
TEST(BlackKingFlightsTest, RatingCountsWithAStaleSliderSlot)
{
    std::mt19937 rng(20261230);
    int stale = 0;
    for (int n = 0; n < 800; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, 20), false);
        if (!b.FigureFieldsValid || (b.WhiteRooks == 0 && b.WhiteBishops == 0)) continue;
        i8& slot = b.WhiteBishops ? b.WhiteBishopFields[b.WhiteBishops - 1] : b.WhiteRookFields[b.WhiteRooks - 1];
        const u8 code = b.WhiteBishops ? WBISHOP : WROOK;
        do slot = (i8)((slot + 1 + (int)(rng() % 62)) % 64);
        while (b.Fields[slot] == code);
        ++stale;
        SCOPED_TRACE(Ref::Placement(b.Fields));
        TChessboard lifted = b;
        lifted.Fields[b.BlackKingSquare()] = EMPTY;
        int free = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (KingDistance(sq, b.BlackKingSquare()) == 1 && !IsBlackFigure(lifted.Fields[sq]) &&
                !IsFieldXRayAttackedByWhite(lifted, SquareFile(sq), SquareRank(sq)))
                ++free;
        ASSERT_EQ(RateBlackKingFlightFields(b, 8, 0), free);
    }
    EXPECT_GT(stale, 100);
}

// A field next to (file, rank) held by the tracked queen with support, looked for on every neighbour with the
// attacker lists alone; the test itself skips the fields off the queen's lines and boards without a tracked queen.
TEST(BlackKingFlightsTest, QueenHeldNeighbourFieldMatchesTheAttackerLists)
{
    std::mt19937 rng(20261231);
    int held = 0;
    for (int n = 0; n < 600; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, 20), false);
        if (b.WhiteQueens == 0) continue;
        if (n % 4 == 1) b.WhiteQueenField = (i8)((b.WhiteQueenField + 1 + (int)(rng() % 62)) % 64);  // stale
        SCOPED_TRACE(Ref::Placement(b.Fields));
        for (int sq = 0; sq < 64; ++sq) {
            bool expected = false;
            for (int to = 0; to < 64 && !expected; ++to) {
                if (KingDistance(sq, to) != 1) continue;
                u8 defender, list[16];
                if (FindBlackAttackerOfFieldExceptKingMarkPinned(b, SquareFile(to), SquareRank(to), &defender)) continue;
                const u8 count = b.ListWhiteFiguresAttackingField(SquareFile(to), SquareRank(to), list);
                for (int i = 0; i < count && count >= 2; ++i)
                    expected |= list[i] < 64 && list[i] == b.WhiteQueenField && b.Fields[list[i]] == WQUEEN;
            }
            held += expected;
            ASSERT_EQ(HasNeighbourFieldHeldByQueenAndSupport(b, SquareFile(sq), SquareRank(sq)), expected) << SquareName(sq);
        }
    }
    EXPECT_GT(held, 50);
}

// Lifting a figure off a copy empties its square and leaves every other byte of the board as it was.
TEST(BlackKingFlightsTest, LiftingAFigureEmptiesOnlyItsSquare)
{
    std::mt19937 rng(77);
    const TChessboard b = BoardFrom(Ref::RandomPlacement(rng, false, false, 24), false);
    for (int sq = 0; sq < 64; ++sq) {
        TChessboard expected = b, lifted = b;
        expected.Fields[sq] = EMPTY;
        LiftFigureOff(lifted, sq);
        ASSERT_EQ(std::memcmp(&expected, &lifted, sizeof lifted), 0) << SquareName(sq);
    }
    TChessboard expected = b;
    expected.Fields[b.BlackKingSquare()] = EMPTY;
    const TChessboard lifted = WithBlackKingLiftedOff(b);
    EXPECT_EQ(std::memcmp(&expected, &lifted, sizeof lifted), 0);
}

TEST(BlackKingFlightsTest, SingleTests)
{
    // A king in the corner without flight; no neighbour inside c3-f6.
    TChessboard b = BoardFrom("7k/5Q2/8/8/8/8/8/K7", false);
    EXPECT_FALSE(BlackKingHasFlightSquare(b, 7, 7));
    EXPECT_EQ(HasBlackKingCentralFlightSquare(b), 0);
    // The square behind the checked king on the rook's rank is no flight: the king is lifted.
    b = BoardFrom("8/8/7R/1k5R/7R/8/8/K7", false);
    EXPECT_FALSE(BlackKingHasFlightSquare(b, 1, 4));
    EXPECT_EQ(std::string(Ref::Placement(b.Fields)), "8/8/7R/1k5R/7R/8/8/K7");
    // A second white king put on a square for the moment covers its neighbours and leaves the board as it was:
    // the rook on a7 holds g7 and h7, a king on f8 takes g8 as well; one far away takes nothing.
    b = BoardFrom("7k/R7/8/8/8/8/8/K7", false);
    EXPECT_TRUE(BlackKingHasFlightSquare(b, 7, 7));
    EXPECT_FALSE(BlackKingHasFlightSquareBesideAddedWhiteKing(b, 7, 7, MakeSquare(5, 7)));
    EXPECT_TRUE(BlackKingHasFlightSquareBesideAddedWhiteKing(b, 7, 7, MakeSquare(2, 2)));
    EXPECT_EQ(std::string(Ref::Placement(b.Fields)), "7k/R7/8/8/8/8/8/K7");
    // The board's own king still covers its squares beside the added one.
    b = BoardFrom("7k/5K2/8/8/8/8/8/8", false);
    EXPECT_TRUE(BlackKingHasFlightSquare(b, 7, 7));
    EXPECT_FALSE(BlackKingHasFlightSquareBesideAddedWhiteKing(b, 7, 7, MakeSquare(7, 5)));
    EXPECT_TRUE(BlackKingHasFlightSquareBesideAddedWhiteKing(b, 7, 7, MakeSquare(2, 2)));
    // The white king's flight squares, its own square opened for the test.
    b = BoardFrom("7k/8/8/8/8/1q6/8/K7");
    EXPECT_FALSE(WhiteKingHasFlightSquare(b));
    b = BoardFrom("7k/8/8/8/8/8/r7/K7");
    EXPECT_TRUE(WhiteKingHasFlightSquare(b));  // it may take the undefended rook
    // Free squares around a square next to the king count the king's own square.
    b = BoardFrom("8/8/8/8/8/8/8/k1K5", false);
    EXPECT_EQ(CountBlackKingFreeFieldsAround(b, 0, 1), 3);  // a1 (the king's own), a3, b3
    // Edge halving: two free edge squares count as one.
    b = BoardFrom("k7/8/3N4/8/8/8/8/7K", false);
    EXPECT_EQ(CountBlackKingFreeFieldsAround(b, 0, 7), 2);
    EXPECT_EQ(CountBlackKingFreeFieldsAroundEdgeHalf(b, 0, 7), 1);
    EXPECT_FALSE(HasBlackKingMoreFlightSquaresEdgeOnce(b, 1));
    EXPECT_TRUE(HasBlackKingMoreFlightSquaresEdgeOnce(b, 0));
    // Three free squares at distance two are enough on an open board.
    b = BoardFrom("8/8/8/3k4/8/8/8/K7", false);
    EXPECT_EQ(CountBlackKingFreeFieldsAtDistanceTwo(b), 3);
    EXPECT_EQ(HasBlackKingCentralFlightSquare(b), 1);
}

TEST(BlackKingFlightsTest, WatchedLinesAndZoneDefence)
{
    TChessboard b = BoardFrom("8/8/8/R3k3/8/8/8/K7", false);
    EXPECT_TRUE(IsRankWatchedByWhiteRookOrQueen(b, 4));
    EXPECT_FALSE(IsRankWatchedByWhiteRookOrQueen(b, 3));
    EXPECT_FALSE(IsRankWatchedByWhiteRookOrQueen(b, 9));
    b = BoardFrom("8/8/8/R1n1k3/8/8/8/K7", false);
    EXPECT_FALSE(IsRankWatchedByWhiteRookOrQueen(b, 4));
    b = BoardFrom("5Q2/8/8/4k3/8/8/8/K7", false);
    EXPECT_TRUE(IsFileWatchedByWhiteRookOrQueen(b, 5));
    EXPECT_FALSE(IsFileWatchedByWhiteRookOrQueen(b, -1));
    // A black knight guards a square next to its king; a pawn does not count.
    b = BoardFrom("8/8/8/4k3/8/8/2n5/K7", false);
    EXPECT_TRUE(IsBlackKingZoneDefendedByBlackFigure(b));
    b = BoardFrom("8/8/8/2p1k3/8/8/8/K7", false);
    EXPECT_FALSE(IsBlackKingZoneDefendedByBlackFigure(b));
    // The white king next to an undefended knight that only it attacks: no capture found.
    b = BoardFrom("8/8/8/8/8/2k5/3n4/4K3", false);
    EXPECT_FALSE(CanWhiteCaptureUndefendedFigureNearBlackKing(b));
    b = BoardFrom("8/8/8/8/8/2k5/3n4/4K2R", false);
    EXPECT_FALSE(CanWhiteCaptureUndefendedFigureNearBlackKing(b));  // rook h1 does not reach d2
    b = BoardFrom("8/8/8/8/8/2k5/3n3R/4K3", false);
    EXPECT_TRUE(CanWhiteCaptureUndefendedFigureNearBlackKing(b));
}

TEST(BlackKingFlightsTest, ClassifyFlightSquares)
{
    // King b2 with flights a1, a2, a3, b1 and a white rook: the edge file pattern gives 3.
    TChessboard b = BoardFrom("2R5/7K/8/8/3N4/8/1k6/8", false);
    EXPECT_EQ(ClassifyBlackKingFlightSquares(b, 3, 0), 3);
    EXPECT_EQ(ClassifyBlackKingFlightSquares(b, 4, 0), 4);  // within the allowance
    // Flights a1, a2, a3 and c3: c3 is no edge square and the file two left is off the board.
    b = BoardFrom("7R/8/8/8/8/8/1k1N4/3K4", false);
    EXPECT_EQ(ClassifyBlackKingFlightSquares(b, 3, 0), 4);
    // A black rook next to the king that only the king guards and White attacks twice is as good
    // as gone: the squares behind it on the white rook's rank are no flights then.
    b = BoardFrom("6N1/8/5r1R/4k3/8/8/8/7K", false);
    const TChessboard before = b;
    EXPECT_EQ(ClassifyBlackKingFlightSquares(b, 3, 0), 5);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    // Guarded by a bishop it stays: 7 flights.
    b = BoardFrom("6N1/8/5r1R/4k3/8/8/1b6/7K", false);
    EXPECT_EQ(ClassifyBlackKingFlightSquares(b, 3, 0), 7);
    // Edge halving: a7 and b8 count as one.
    b = BoardFrom("k7/8/3N4/8/8/8/8/7K", false);
    EXPECT_EQ(ClassifyBlackKingFlightSquares(b, 8, 0), 2);
    EXPECT_EQ(ClassifyBlackKingFlightSquaresAlt(b, 8, 0), 1);
}

TEST(BlackKingFlightsTest, CornerPatterns)
{
    const u8 cornerAndTwo[] = {Sq("a1"), Sq("a2"), Sq("b1"), Sq("c3")};
    EXPECT_TRUE(AreFlightFieldsAroundCorner(cornerAndTwo, 4));
    const u8 noCorner[] = {Sq("a2"), Sq("b1"), Sq("a3")};
    EXPECT_FALSE(AreFlightFieldsAroundCorner(noCorner, 3));
    const u8 oneWithNeighbour[] = {Sq("h8"), Sq("g8"), Sq("f8")};
    EXPECT_TRUE(AreFlightFieldsAroundCorner(oneWithNeighbour, 3));
    const u8 oneAlone[] = {Sq("h8"), Sq("g8"), Sq("e6")};
    EXPECT_FALSE(AreFlightFieldsAroundCorner(oneAlone, 3));
    TChessboard b = BoardFrom("8/8/8/8/8/8/1k6/7K", false);
    const u8 file[] = {Sq("a1"), Sq("a2"), Sq("a3"), Sq("c3")};
    EXPECT_EQ(GetThreeFieldLineOffsetFromBlackKing(b, file), -1);
    const u8 rank[] = {Sq("a3"), Sq("b3"), Sq("c3"), Sq("c1")};
    EXPECT_EQ(GetThreeFieldLineOffsetFromBlackKing(b, rank), 8);
    const u8 none[] = {Sq("a3"), Sq("b1"), Sq("c3"), Sq("c1")};
    EXPECT_EQ(GetThreeFieldLineOffsetFromBlackKing(b, none), 0);
    const u8 four[] = {Sq("a1"), Sq("a2"), Sq("a3"), Sq("a4")};
    EXPECT_EQ(GetThreeFieldLineOffsetFromBlackKing(b, four), 0) << "four on one file are no line of three";
}

} // namespace
