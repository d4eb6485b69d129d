// The pawn races and promotions, the queen and king manoeuvres, the double check with few flight squares
// and the ratings of the black king's flight squares that the position test asks, on positions where each
// answers yes and where it answers no; the board is left as it was.
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BenchPosition.h"
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/kingwalks/BlackKingFlightRatings.h"
#include "search/kingwalks/DoubleCheckFlights.h"
#include "search/pawnraces/MatePossibility.h"
#include "search/pawnraces/PawnRacesAndPromotions.h"
#include "search/kingwalks/QueenAndKingManoeuvres.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "tests/support/RandomPositions.h"
#include "tests/support/TestBoards.h"

namespace {

// The raters as the surrounded-king section asks them, with the open neighbours found here.
u8 RateBlackKingFlightFields(const TChessboard& b, u8 limit, u8 mode)
{
    return RateBlackKingFlightFieldsAmong(b, limit, mode, BlackKingOpenNeighbours(b));
}
u8 RateBlackKingFlightFieldsEdgeHalved(const TChessboard& b, u8 limit) { return RateBlackKingFlightFieldsEdgeHalvedAmong(b, limit, BlackKingOpenNeighbours(b)); }
// The section's bound before the raters: more open neighbours than the limit.
bool MayBlackKingFlightRatingExceed(const TChessboard& b, int limit) { return CountSquares(BlackKingOpenNeighbours(b)) > limit; }

struct TCase {
    const char* Fen;
    // Plies counts both sides' moves with White to move first, so 2n - 1 plies give White n moves:
    // 11 plies are six moves, 9 are five, 3 are two.
    int Plies;
    bool Expected;
    const char* Why;
};

// Each case gets a fresh position, so nothing carries over from one to the next. The test receives
// the board itself and may write to it, but must undo the change before it returns, because the
// whole board is then compared byte by byte with a copy taken before the call. A failed set-up
// ends this function, and the cases after it are not run; a wrong answer is reported and the loop
// goes on.
template <typename Test>
void RunCases(const TCase* cases, size_t count, Test test)
{
    for (size_t i = 0; i < count; ++i) {
        const TCase& c = cases[i];
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, c.Plies, error)) << c.Fen << ": " << error;
        TChessboard& b = position.Root();
        const TChessboard before = b;
        EXPECT_EQ(test(b), c.Expected) << c.Why;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0) << "the board is left as it was: " << c.Why;
    }
}

TEST(PawnRaces, PromotionAgainstTheBareKing)
{
    // The pawn's way from a2 to a8 counts as six steps, with nothing gained from a double first
    // step: five moves answer no. A black unit costs a move to take, so with the knight on d2 13
    // plies give 7 - 1 = 6 moves and 11 give 6 - 1 = 5. The last two rows have enough plies, so it
    // is the missing bishop or the second black unit that turns the answer.
    const TCase cases[] = {
        {"7k/8/8/8/8/8/P7/RB2K3 w - - 0 1", 11, true, "six moves for six steps"},
        {"7k/8/8/8/8/8/P7/RB2K3 w - - 0 1", 9, false, "five moves are too few"},
        {"7k/8/8/8/8/8/P2n4/RB2K3 w - - 0 1", 13, true, "after Kxd2 six moves are left"},
        {"7k/8/8/8/8/8/P2n4/RB2K3 w - - 0 1", 11, false, "after Kxd2 only five moves are left"},
        {"7k/8/8/8/8/8/P7/R3K3 w - - 0 1", 11, false, "one officer only"},
        {"7k/8/8/8/8/8/P1pn4/RB2K3 w - - 0 1", 13, false, "two black units"},
    };
    RunCases(cases, std::size(cases), [](TChessboard& b) { return CanWhiteReachPromotionAgainstBareKing(b); });
}

TEST(PawnRaces, CapturePromotionSquare)
{
    // The pawn on b7 itself shuts the diagonal d5-c6-b7-a8. The second row therefore answers no
    // only if the pawn is taken off b7 before the attackers of a8 are looked for. In the third row
    // the rook has a free file from d1 to d5.
    const TCase cases[] = {
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 3, true, "no black figure holds a8"},
        {"r3k3/1P6/8/3b4/8/8/8/4K3 w - - 0 1", 3, false, "the bishop holds a8 once the pawn is lifted"},
        {"r3k3/1P6/8/3b4/8/8/8/3RK3 w - - 0 1", 3, true, "the rook takes the bishop"},
    };
    // Files and ranks count from 0, so 0 and 7 name a8, the square of the black rook to be taken;
    // the last argument is where the pawn comes from.
    RunCases(cases, std::size(cases), [](TChessboard& b) { return IsCapturePromotionFieldSafe(b, 0, 7, Sq("b7")); });
}

TEST(PawnRaces, SafePromotionWithCheck)
{
    // In the third row the pawn on f6 could reach f8 in the two moves that 3 plies allow, and the
    // answer is still no: the pawn has to stand on the seventh rank already.
    const TCase cases[] = {
        {"7k/5P2/8/8/8/8/8/4K3 w - - 0 1", 3, true, "f8=Q checks along the rank, two squares from the king"},
        {"8/5Pk1/8/8/8/8/8/4K3 w - - 0 1", 3, false, "the promotion square next to the king is not guarded"},
        {"7k/8/5P2/8/8/8/8/4K3 w - - 0 1", 3, false, "no pawn on the seventh rank"},
    };
    RunCases(cases, std::size(cases), [](TChessboard& b) { return HasWhiteSafePromotionWithCheckOrThreat(b); });
}

TEST(PawnRaces, AdvancedBlackPawn)
{
    const TCase cases[] = {
        {"4k3/8/8/4p3/3P4/8/8/4K3 w - - 0 1", 3, true, "the pushed pawn is attacked on its square without cover"},
        {"4k3/8/5p2/4p3/3P4/8/8/K7 w - - 0 1", 3, false, "f6 covers e5 and White has nothing more"},
        {"K6k/8/8/4p3/8/4N3/8/8 w - - 0 1", 3, true, "the knight on e3 stops the pawn"},
        {"K6k/8/8/4p3/3p4/4N3/8/8 w - - 0 1", 3, false, "d4 can take the knight: the scan goes on past it"},
    };
    RunCases(cases, std::size(cases), [](TChessboard& b) {
        // A position set up from a FEN does not tell which move led to it, so the double step
        // e7-e5 is entered by hand. Every case therefore needs a black pawn on e5 and White to
        // move.
        b.LastMove = TMove{(u8)Sq("e7"), (u8)Sq("e5"), 0, 0};
        const bool answer = IsAdvancedBlackPawnStopped(b);
        // The empty move is put back before returning, or the byte comparison in RunCases would
        // report the board as changed.
        b.LastMove = TMove{};
        return answer;
    });
}

TEST(QueenAndKing, QueenSecuresASquare)
{
    // The queen's way is h4-g5-f6-e7. The second row keeps both that way and the covering pawn on
    // d6 and adds a queen on a1, so the number of queens alone turns the answer.
    const TCase cases[] = {
        {"4k3/8/3P4/8/7Q/8/8/4K3 w - - 0 1", 3, true, "Qe7+ is covered by the pawn; only the king could take"},
        {"4k3/8/3P4/8/7Q/8/8/Q3K3 w - - 0 1", 3, false, "two queens"},
        {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", 3, false, "no queen"},
    };
    // File 4 and rank 6, counted from 0, are e7.
    RunCases(cases, std::size(cases), [](TChessboard& b) { return CanWhiteQueenSecureField(b, 4, 6); });
}

// Without tracking the queen is found by a scan from a1, and the field found is kept as the board's queen
// field, whatever the answer; with tracking the tracked field is used and nothing is written.
TEST(QueenAndKing, QueenSecuresASquareKeepsTheScannedQueenField)
{
    const struct {
        const char* Fen;
        bool Expected;
    } cases[] = {
        {"4k3/8/3P4/8/7Q/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/7Q/8/8/4K3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        TChessboard& b = position.Root();
        b.FigureFieldsValid = 0;
        // Squares run from 0 to 63, so -1 is none of them, and the h4 found after the call must
        // have been written by it. The second position, without the pawn on d6, shows that this
        // also happens when the answer is no.
        b.WhiteQueenField = -1;
        EXPECT_EQ(CanWhiteQueenSecureField(b, 4, 6), c.Expected) << c.Fen;
        EXPECT_EQ(b.WhiteQueenField, (i8)Sq("h4")) << c.Fen;
        b.FigureFieldsValid = 1;
        b.WhiteQueenField = (i8)Sq("h4");
        // The copy is taken after the tracking flag and the queen's field are set, so the
        // comparison sees just what the second call writes.
        const TChessboard before = b;
        EXPECT_EQ(CanWhiteQueenSecureField(b, 4, 6), c.Expected) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0) << c.Fen;
    }
}

TEST(QueenAndKing, QuietKingApproach)
{
    // The distance between the kings is the larger of the file and rank differences: e5 to h8 is
    // three, d4 to h8 is four. After Kf6 the king covers g7 and the rook the g-file, which leaves
    // h7; without the rook g8 is free as well.
    const TCase cases[] = {
        {"7k/8/8/4K3/8/8/8/6R1 w - - 0 1", 3, true, "Kf6 leaves h7 only and Black has no check"},
        {"4n2k/8/8/4K3/8/8/8/6R1 w - - 0 1", 3, false, "the only approach square f6 is covered by the knight"},
        {"7k/8/8/8/3K4/8/8/6R1 w - - 0 1", 3, false, "the kings stand four apart"},
        {"7k/8/8/4K3/8/8/8/8 w - - 0 1", 3, false, "without the rook the black king keeps two squares"},
    };
    RunCases(cases, std::size(cases), [](TChessboard& b) { return HasQuietWhiteKingApproach(b); });
}

TEST(DoubleCheck, FewFlightSquaresAfterADoubleCheck)
{
    // The knight on e4 shuts the rook's file, so each knight move that checks is a double check.
    // Without the pawn on d7, Nd6 leaves d7, d8 and f8, and Nf6 leaves d8, f7 and f8. With the
    // pawn there Black's own man takes d7 from the king, and Nd6 leaves two.
    const TCase cases[] = {
        {"4k3/3p4/8/8/4N3/8/8/K3R3 w - - 0 1", 3, true, "Nd6++ leaves d8 and f8"},
        {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", 3, false, "every double check leaves three squares"},
        {"4k3/3p4/8/8/8/8/4N3/K3R3 w - - 0 1", 3, false, "the knight on e2 has no check"},
    };
    for (bool tracked : {false, true})
        RunCases(cases, std::size(cases), [tracked](TChessboard& b) {
            const u8 saved = b.FigureFieldsValid;
            // The rebuilt fields are not put back, so the comparison in RunCases also demands that
            // the rebuild gives what the set-up had left. Without tracking just the flag is
            // changed, and it is restored after the call.
            if (tracked) b.RebuildWhiteFigureFields();
            else b.FigureFieldsValid = 0;
            const bool answer = HasWhiteDoubleCheckLeavingFewFlightFields(b, 0);
            if (!tracked) b.FigureFieldsValid = saved;
            return answer;
        });
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("4k3/3p4/8/8/4N3/8/8/K3R3 w - - 0 1", 3, error)) << error;
    // 64 lies one past the last square, so it cannot be a single checker's square; here it marks a
    // double check. The position is the first case above, which answered yes, so this field alone
    // turns the answer.
    position.Root().WhiteKingChecker = 64;
    EXPECT_FALSE(HasWhiteDoubleCheckLeavingFewFlightFields(position.Root(), 0)) << "White in double check";
}

TEST(FlightRatings, CountsBoxesAndEdgeHalving)
{
    const struct {
        const char* Fen;
        u8 Limit;
        // Not used in the row with EdgeHalved, since that rater takes no mode.
        u8 Mode;
        bool EdgeHalved;
        u8 Rating;
        // The reasons can be checked by hand. On b8 the king has a8, c8 and a7 on the edge and b7
        // and c7 inside: the three edge squares count as two, and 2 + 2 = 4. With the king on e5
        // the knight covers d5, the bishop on c8 covers e6 and f5, and the one on c2 covers e4,
        // which leaves d4, f4, d6 and f6.
        const char* Why;
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", 3, 255, false, 0, "no free square"},
        {"8/8/8/3k4/8/8/8/K7 w - - 0 1", 3, 0, false, 8, "mode 0 gives the count, never lowered"},
        {"1k6/8/8/8/8/8/8/4K3 w - - 0 1", 5, 0, false, 5, "five free squares"},
        {"1k6/8/8/8/8/8/8/4K3 w - - 0 1", 4, 255, true, 4, "three edge squares and two inside count as four"},
        {"8/8/8/3k4/3p4/8/8/K2R2N1 w - - 0 1", 8, 0, false, 7, "d4 is held by Black's king only: the recount lifts nothing"},
        {"R1B5/8/8/4k3/1N6/8/2B5/1Q5K w - - 0 1", 3, 0, false, 4,
         "four free squares, no three of them on a line next to the king: no fence pattern lowers them to three"},
        {"R1B5/8/8/4k3/1N6/8/2B5/1Q5K w - - 0 1", 4, 0, false, 4, "within the limit the count itself"},
    };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        const TChessboard before = position.Root();
        const u8 rating = c.EdgeHalved ? RateBlackKingFlightFieldsEdgeHalved(position.Root(), c.Limit)
                                       : RateBlackKingFlightFields(position.Root(), c.Limit, c.Mode);
        EXPECT_EQ(rating, c.Rating) << c.Why;
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof(TChessboard)), 0) << c.Why;
    }
}

// The surrounded-king section skips the raters where the bound says the king cannot have more flight
// fields than the limit: on every position the raters then stay within it, and without white sliders
// (the covers are then the bound's own) the bound answers exactly as the plain count does.
TEST(FlightRatings, BoundBeforeTheRatingNeverHidesARatingAboveTheLimit)
{
    // The fixed seed repeats the same sequence of numbers in each run, so a failure can be met
    // again.
    std::mt19937 random(4711);
    const struct {
        const char* Men;
        // Tells whether White has a queen, rook or bishop; Black's own sliders do not matter, as
        // in NPPPPrrbpp.
        bool Sliders;
    } materials[] = {
        {"NNPPPpppn", false}, {"NPPPPrrbpp", false}, {"NNNPPpp", false}, {"PPPPPPpppppp", false},
        {"QRBNPPpppn", true}, {"RRNNPbbp", true},    {"QBNPpppr", true},  {"BBNPPPqpp", true},
    };
    int skipped = 0, rated = 0;
    for (const auto& m : materials)
        for (int i = 0; i < 400; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, m.Men, 9));
            const TChessboard& b = position.Root();
            // A king has at most eight neighbours, so at limit 8 the bound always says no and the
            // raters are checked on every position.
            for (int limit = 0; limit <= 8; ++limit) {
                const bool may = MayBlackKingFlightRatingExceed(b, limit);
                (may ? rated : skipped) += 1;
                // The material with three knights is left out of this equality and is held to the
                // limit below like the others.
                if (!m.Sliders && b.WhiteKnights <= 2) EXPECT_EQ(may, RateBlackKingFlightFields(b, (u8)limit, 0) > limit) << m.Men << " limit " << limit;
                // The bound promises something in one direction only. With the black king on h8,
                // the white king on g6 and the queen on f7, g8 is an open neighbour, as the queen
                // is not counted there; at limit 0 the bound says yes, yet no flight square is
                // left.
                if (may) continue;
                for (const u8 mode : {(u8)0, (u8)1, (u8)255})
                    EXPECT_LE(RateBlackKingFlightFields(b, (u8)limit, mode), limit) << m.Men << " limit " << limit << " mode " << (int)mode;
                EXPECT_LE(RateBlackKingFlightFieldsEdgeHalved(b, (u8)limit), limit) << m.Men << " limit " << limit;
            }
        }
    // Both outcomes must have come up often, or the checks above would have passed with little
    // tested.
    EXPECT_GT(skipped, 1000);
    EXPECT_GT(rated, 1000);
}

namespace {

// The open neighbours square by square: no black figure on it, and no white king, pawn or knight covering it.
u64 PlainOpenNeighbours(const TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    u64 open = 0;
    for (int f = kf - 1; f <= kf + 1; ++f)
        for (int r = kr - 1; r <= kr + 1; ++r) {
            // Leaves out the king's own square and, for a king on the edge, neighbours off the
            // board, before they are used as an index.
            if ((f == kf && r == kr) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int sq = f + 8 * r;
            // The high bit marks a black figure. A white figure does not close the square, since
            // the king may take it if nothing counted here covers it.
            if (b.Fields[sq] & 0x80) continue;
            // Without the test for a negative file, a file of -1 would lie next to file 0, and a
            // board without a white king could have squares of the a-file counted as covered.
            if (b.WhiteKingFile >= 0 && std::abs(b.WhiteKingFile - f) <= 1 && std::abs(b.WhiteKingRank - r) <= 1) continue;
            bool covered = false;
            // A white pawn covers the two squares diagonally ahead, so it is looked for one rank
            // below: for e5, index 36, on d4 (27) and f4 (29). From rank index 2 upwards, because
            // no white pawn stands on the first rank.
            for (const int df : {-1, 1})
                if (f - df >= 0 && f - df <= 7 && r >= 2 && b.Fields[sq - 8 - df] == WPAWN) covered = true;
            // A knight's jump works both ways, so the knights are looked for by jumping from the
            // square itself.
            static constexpr int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
            for (const auto& j : jumps) {
                // File and rank are tested separately because the index alone would wrap round the
                // edge: from h4 the jump {1, 2} gives file 8 and rank 5, and 8 + 40 = 48 is a7.
                const int jf = f + j[0], jr = r + j[1];
                if (jf >= 0 && jf <= 7 && jr >= 0 && jr <= 7 && b.Fields[jf + 8 * jr] == WKNIGHT) covered = true;
            }
            if (!covered) open |= 1ull << sq;
        }
    return open;
}

} // namespace

// The raters' open neighbours, found as one set, against the square-by-square count (every knight covers,
// tracked or not).
TEST(FlightRatings, OpenNeighboursAreThePlainCount)
{
    std::mt19937 random(815);
    const char* materials[] = {"NNPPPpppn", "QRBNPPpppn", "RRNNPbbp", "PPPPPPpppppp", "QQNNPPrbpp", "BBNPPPqpp"};
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            const TChessboard& b = position.Root();
            const u64 open = PlainOpenNeighbours(b);
            // The sets themselves are compared, so an equal number of squares in different places
            // fails too.
            ASSERT_EQ(BlackKingOpenNeighbours(b), open) << men;
        }
}

TEST(FlightRatings, CornerBoundSquares)
{
    // The first and third sets are the same two-by-two block on the upper edge, one file apart, so
    // what decides is h8 itself and not the shape or the edge.
    const u8 a[] = {(u8)Sq("h8"), (u8)Sq("g8"), (u8)Sq("h7"), (u8)Sq("g7")};
    EXPECT_TRUE(AreFlightFieldsCornerBound(a, 4)) << "h8 with g8 and h7";
    const u8 b[] = {(u8)Sq("d4"), (u8)Sq("e4"), (u8)Sq("d5"), (u8)Sq("e5")};
    EXPECT_FALSE(AreFlightFieldsCornerBound(b, 4));
    const u8 c[] = {(u8)Sq("g8"), (u8)Sq("f8"), (u8)Sq("g7"), (u8)Sq("f7")};
    EXPECT_FALSE(AreFlightFieldsCornerBound(c, 4)) << "no corner";
}

} // namespace

namespace {

// Black's replies keep White's mate possible unless one of them leaves White unable to mate, or Black has
// none out of check.
TEST(PawnRaces, BlackReplyKeepingMatePossible)
{
    // In these positions Black is to move. The second and fifth rows both allow Kxb7, and the rook
    // on a1 makes the difference. The third and fourth both leave Black without a reply, and there
    // the check decides.
    const TCase cases[] = {
        {"k7/8/1R6/8/8/8/8/K7 b - - 0 1", 5, true, "the king's moves leave king and rook against king"},
        {"k7/1R6/8/8/8/8/8/7K b - - 0 1", 5, false, "the king takes White's only figure"},
        {"k7/1R6/2K5/8/8/8/8/8 b - - 0 1", 5, false, "stalemate"},
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 5, true, "mated: no reply, in check"},
        {"k7/1R6/8/8/8/8/8/R6K b - - 0 1", 5, true, "the king takes a rook, another one is left"},
    };
    RunCases(cases, sizeof cases / sizeof cases[0], [](TChessboard& b) { return HasBlackReplyKeepingMatePossible(b); });
}

} // namespace

#include "search/kingwalks/WhiteMajorFileControl.h"

namespace {

// A white rook or queen takes control of a line next to the black king through the single unit between it
// and the square (a white one, or a black one it takes safely), or by one safe, unpinned move onto the line.
TEST(BlackKingFlightRatings, MajorControlsLineNearBlackKing)
{
    struct TLineCase {
        const char* Fen;
        bool File;       // the file through the square, else the rank
        const char* Square;
        const char* Major;
        bool Expected;
        const char* Why;
    };
    // The first row answers no because the rook already holds the file: asked for is a way to gain
    // it. From d4 the pawn on f4 shuts the rank for rook and queen alike, but the queen reaches
    // the g-file by e3 and f2 to g1. The pinned rook on d2 could go to g2 but would open the file
    // from d8 to its king on d1.
    const TLineCase cases[] = {
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", true, "g7", "g1", false, "on the file with nothing between"},
        {"7k/8/8/8/8/6P1/8/K5R1 w - - 0 1", true, "g7", "g1", true, "one white unit between"},
        {"7k/8/8/8/6n1/8/8/K5R1 w - - 0 1", true, "g7", "g1", true, "one black unit it takes safely"},
        {"7k/8/8/5p2/6n1/8/8/K5R1 w - - 0 1", true, "g7", "g1", false, "Black takes back"},
        {"7k/8/8/8/8/6P1/6P1/K5R1 w - - 0 1", true, "g7", "g1", false, "two units between"},
        {"7k/8/8/8/8/8/R7/K7 w - - 0 1", true, "g7", "a2", true, "along its rank onto the file"},
        {"7k/8/8/8/4b3/8/R7/K7 w - - 0 1", true, "g7", "a2", false, "the square on the file is guarded"},
        {"8/8/7k/8/3Q1p2/8/8/K7 w - - 0 1", true, "g7", "d4", true, "the queen's diagonal move"},
        {"8/8/7k/8/3R1p2/8/8/K7 w - - 0 1", true, "g7", "d4", false, "a rook has no diagonal move"},
        {"3r3k/8/8/8/8/8/3R4/3K4 w - - 0 1", true, "g7", "d2", false, "pinned to its king"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", false, "h7", "a1", true, "along its file onto the rank"},
        {"1b5k/8/8/8/8/8/8/R6K w - - 0 1", false, "h7", "a1", false, "the square on the rank is guarded"},
    };
    for (const TLineCase& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 5, error)) << c.Fen << ": " << error;
        const TChessboard& b = position.Root();
        const int s = Sq(c.Square), m = Sq(c.Major);
        // The square is split into file and rank: g7 is 54, and 54 % 8 = 6 and 54 / 8 = 6. The
        // major's square is passed whole.
        const bool got = c.File ? CanWhiteMajorControlFileNearBlackKing(b, s % 8, s / 8, m)
                                : CanWhiteMajorControlRankNearBlackKing(b, s % 8, s / 8, m);
        EXPECT_EQ(got, c.Expected) << c.Why;
    }
}

} // namespace
