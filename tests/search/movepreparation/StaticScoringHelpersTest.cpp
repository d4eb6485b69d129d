// The pawn, knight, bishop and king-walk tests the static scoring asks: tables of hand positions for each
// rule, the boards left unchanged.
#include <cstring>

#include "search/figuretraps/BishopActivityTests.h"
#include "search/pawnraces/BlackKingPawnWalks.h"
#include "search/pawnraces/PawnRunnerAndKnightTests.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TFieldList<23> ListOf(std::initializer_list<const char*> squares)
{
    TFieldList<23> list;
    for (const char* s : squares) list.AddUnique(Sq(s));
    return list;
}

TEST(KnightPlacement, HoldsPawnByGeometry)
{
    struct TCase {
        const char *Knight, *Pawn;
        bool Held;
    } cases[] = {
        {"d4", "d6", true},  {"d4", "d3", true},  {"d3", "d2", false}, {"d4", "d2", true},  {"d5", "d2", false},
        {"e1", "d4", true},  {"e1", "d2", false}, {"e4", "d2", false}, {"e4", "d3", true},  {"e3", "d6", true},
        {"f3", "d6", true},  {"f3", "d3", true},  {"f3", "d2", false}, {"f4", "d3", true},  {"f4", "d2", true},
        {"f1", "d1", false}, {"g4", "d6", false}, {"a1", "h7", false},
    };
    TFenBoard b("4k3/8/8/8/8/8/8/4K3 w - -");
    for (const TCase& c : cases)
        EXPECT_EQ(CanKnightHoldBlackPawn(*b, (i8)Sq(c.Knight), (i8)Sq(c.Pawn)), c.Held) << c.Knight << " " << c.Pawn;
}

TEST(KnightPlacement, RatingAgainstPawnLists)
{
    struct TCase {
        const char* Fen;
        const char* Knight;
        const char* Pawn;  // nullptr: none
        std::initializer_list<const char*> First;
        u8 Rating;
    } cases[] = {
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - -", "e3", "d5", {}, 1},
        {"4k3/8/8/8/8/4N3/8/4K3 w - -", "e3", nullptr, {}, 2},               // no pawn looked at
        {"4k3/8/8/8/3p4/4N3/8/4K3 w - -", "e3", nullptr, {"d4"}, 0},         // d4 takes the knight
        {"4k3/8/8/8/8/4N3/3p4/6K1 w - -", "e3", nullptr, {"d2"}, 1},
        {"4k3/8/8/8/8/1p2N3/8/4K3 w - -", "e3", nullptr, {"b3"}, 0},        // three files away
        {"4k3/p7/8/8/8/8/8/3NK3 w - -", "d1", "a7", {}, 0},                 // three files away
        {"8/8/8/8/1k6/4N3/8/4K3 w - -", "e3", nullptr, {}, 2},
        {"8/8/8/8/3k4/4N3/8/6K1 w - -", "e3", nullptr, {}, 0},              // next to the king, uncovered
        {"8/8/8/8/3k4/4N3/5K2/8 w - -", "e3", nullptr, {}, 2},              // covered by the white king
        {"4k3/8/8/2n5/8/4N3/8/4K3 w - -", "e3", nullptr, {}, 2},            // c5 does not reach e3
        {"4k3/8/8/8/8/4N3/2n5/6K1 w - -", "e3", nullptr, {}, 0},            // c2 takes on e3
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const TFieldList<23> first = ListOf(c.First), second = ListOf({});
        const i8 pawn = c.Pawn ? (i8)Sq(c.Pawn) : (i8)-1;
        EXPECT_EQ(RateWhiteKnightAgainstBlackPawns(*b, Sq(c.Knight), pawn, first, second), c.Rating) << c.Fen;
    }
}

TEST(FreeRunners, BelowAboveAndBeside)
{
    // A lone white pawn far from the black king runs free; a figure between cuts the file walk.
    TFenBoard runner("8/8/8/8/4P3/8/8/k3K3 w - -");
    ASSERT_TRUE(IsWhitePawnFreeRunner(*runner, 4, 3));
    EXPECT_TRUE(IsFreeRunnerBelowOnFile(*runner, 4, 7));
    EXPECT_TRUE(IsFreeRunnerBelowOnFile(*runner, 4, 4));
    EXPECT_FALSE(IsFreeRunnerBelowOnFile(*runner, 4, 3));  // the pawn's own rank: nothing below
    EXPECT_FALSE(IsFreeRunnerBelowOnFile(*runner, 3, 7));  // another file
    EXPECT_FALSE(IsFreeRunnerBelowOnFile(*runner, 4, 1));
    EXPECT_FALSE(IsFreeRunnerBelowOnFile(*runner, 4, 0));
    EXPECT_TRUE(HasFreeRunnerAboveRank(*runner, (i8)Sq("a3")));
    EXPECT_FALSE(HasFreeRunnerAboveRank(*runner, (i8)Sq("h4")));
    EXPECT_FALSE(HasFreeRunnerAboveRank(*runner, (i8)Sq("h8")));
    EXPECT_FALSE(HasFreeRunnerAboveRank(*runner, -1));  // no field: nothing read before the board
    TFenBoard blocked("8/8/8/4N3/4P3/8/8/k3K3 w - -");
    EXPECT_FALSE(IsFreeRunnerBelowOnFile(*blocked, 4, 7));  // the knight is the first figure met

    // Beside: only a pawn whose promotion square is farther from the black king counts; equal distances
    // count for neither, and a single pawn never.
    TFenBoard two("8/P6P/8/8/8/3k4/8/4K3 w - -");
    ASSERT_TRUE(IsWhitePawnFreeRunner(*two, 0, 6) && IsWhitePawnFreeRunner(*two, 7, 6));
    EXPECT_FALSE(HasFartherFreeRunnerOnRank(*two, (i8)Sq("a7")));  // d3 to a8 and to h8: 5 both
    EXPECT_FALSE(HasFartherFreeRunnerOnRank(*two, (i8)Sq("h7")));
    TFenBoard uneven("8/P6P/3k4/8/8/8/8/4K3 w - -");
    ASSERT_TRUE(IsWhitePawnFreeRunner(*uneven, 0, 6) && IsWhitePawnFreeRunner(*uneven, 7, 6));
    EXPECT_TRUE(HasFartherFreeRunnerOnRank(*uneven, (i8)Sq("a7")));   // h8 is farther from d6 than a8
    EXPECT_FALSE(HasFartherFreeRunnerOnRank(*uneven, (i8)Sq("h7")));
    EXPECT_FALSE(HasFartherFreeRunnerOnRank(*runner, (i8)Sq("e4")));
}

TEST(FreeRunners, MoveThatClearsThePawnPath)
{
    struct TCase {
        const char* Fen;
        const char *From, *To;
        bool Cleared;
    } cases[] = {
        {"k7/8/4n3/4P3/2B5/8/8/4K3 w - -", "c4", "e6", true},   // the knight in front was the only obstacle
        {"k7/7r/4n3/4P3/2B5/8/8/4K3 w - -", "c4", "e6", false}, // the rook still guards e7
        {"k7/8/8/3n4/4P3/8/8/4K3 w - -", "e4", "d5", true},     // the pawn took the guard of e7 itself
        {"k7/3r4/8/3n4/4P3/8/8/4K3 w - -", "e4", "d5", false},  // ... but its new file is held
        {"k7/8/8/8/4P3/8/8/4K3 w - -", "e4", "e5", false},      // nothing was in the way
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        TChessboard& child = CopyIntoChildSlot(*b);
        TMove move{Sq(c.From), Sq(c.To), 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&move)) << c.Fen;
        EXPECT_EQ(DidWhiteMoveFreePawnPath(child), c.Cleared) << c.Fen;
    }
}

TEST(BishopActivity, ZoneAroundField)
{
    struct TCase {
        const char* Fen;
        const char *From, *Centre;
        u8 Reach;
    } cases[] = {
        {"8/8/8/8/8/8/8/k3K3 w - -", "e5", "a1", 1},     // gap 1: no board look
        {"8/8/8/8/8/8/8/k3K3 w - -", "c3", "a1", 1},     // inside
        {"7B/8/8/8/8/8/8/1k2K3 w - -", "h8", "a1", 1},   // the long diagonal is open
        {"7B/8/5p2/8/8/8/8/1k2K3 w - -", "h8", "a1", 0}, // f6 blocks it
        {"7B/8/8/8/8/8/8/3k3K w - -", "h8", "d1", 1},    // gap 2 down the long diagonal: g7 open
        {"7B/6p1/8/8/8/8/8/3k3K w - -", "h8", "d1", 0},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanBishopReachZoneAroundField(*b, Sq(c.From), Sq(c.Centre)), c.Reach) << c.Fen << " " << c.From;
    }
}

TEST(BishopActivity, DiagonalSteps)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Central, Inner;
    } cases[] = {
        {"6k1/8/8/8/8/8/8/B3K3 w - -", "a1", false, true},     // b2 is on the outer ring but off the edge
        {"7k/8/8/8/8/8/1P6/B3K3 w - -", "a1", false, false},  // its only step is held by its own pawn
        {"6k1/8/8/8/8/8/1B6/4K3 w - -", "b2", true, true},     // c3
        {"7k/8/8/8/8/2P5/1B6/4K3 w - -", "b2", false, false}, // a3, a1, c1 on the edge; c3 its own pawn
        {"8/8/8/8/8/7k/8/4K2B w - -", "h1", true, true},     // g2 is next to the black king
        {"3r3k/8/8/8/8/8/3B4/3K4 w - -", "d2", false, false}, // pinned on the d-file
        {"6k1/5b2/8/8/2B5/8/8/4K3 w - -", "f7", true, true},  // a black bishop pinned on its diagonal steps along it
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasCentralDiagonalStep(*b, Sq(c.Field)), c.Central) << c.Fen;
        EXPECT_EQ(HasInnerDiagonalStep(*b, Sq(c.Field)), c.Inner) << c.Fen;
    }
}

TEST(BlackKingWalks, RatingOfWalkLengths)
{
    struct TCase {
        std::vector<u8> Lengths;
        u8 Rating;
    } cases[] = {
        {{5, 5, 11}, 255},  // average 7
        {{6, 4}, 0},        // average 5, longest 6
        {{4, 6, 8}, 255},   // average 6
        {{5, 8}, 255},      // average 6 (integer division of 13 by 2)
        {{3, 7}, 0},        // average 5, longest 7
        {{2, 8}, 255},      // average 5, longest 8
        {{}, 1},            // no pawn
        {{3, 255, 9}, 1},   // a pawn without a walk
    };
    for (const TCase& c : cases) EXPECT_EQ(RateKingWalkLengths(c.Lengths.data(), (int)c.Lengths.size()), c.Rating);
}

TEST(BlackKingWalks, MaterialAndBoardLeftAlone)
{
    struct TCase {
        const char* Fen;
        std::initializer_list<const char*> Pawns;
        u8 Rating;
    } cases[] = {
        {"K6k/8/8/8/8/8/p5p1/8 w - -", {"e5"}, 1},             // no black pawn listed
        {"K6k/8/8/8/8/8/p5p1/8 w - -", {}, 1},
        {"K6k/8/8/8/8/8/p5p1/4n3 w - -", {"a2", "g2"}, 0},     // a black knight
        {"K6k/8/8/8/8/8/p7/1RB5 w - -", {"a2"}, 0},            // two white officers
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const TChessboard before = *b;
        u8 path[80] = {};
        EXPECT_EQ(AreBlackPawnsOutOfBlackKingReach(*b, ListOf(c.Pawns), path), c.Rating) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &*b, sizeof before), 0) << c.Fen;
        EXPECT_EQ(AreBlackPawnsOutOfBlackKingReach(*b, ListOf(c.Pawns), nullptr), c.Rating) << c.Fen;
    }
    // The single white officer is lifted on a copy: the board keeps it.
    TFenBoard officer("K6k/8/8/8/8/8/p7/2B5 w - -");
    const TChessboard before = *officer;
    AreBlackPawnsOutOfBlackKingReach(*officer, ListOf({"a2"}), nullptr);
    EXPECT_EQ(std::memcmp(&before, &*officer, sizeof before), 0);
}

TEST(BlackKingWalks, WhiteKingStepsIntoThePath)
{
    // The white king must stand two steps from the walk's first square.
    TFenBoard b("K6k/8/8/8/8/8/p7/8 w - -");
    const TFieldList<23> pawns = ListOf({"a2"});
    const u8 farPath[3] = {Sq("h8"), Sq("g7"), Sq("f6")};
    EXPECT_FALSE(CanWhiteKingStepIntoBlackKingPath(*b, pawns, farPath));
    EXPECT_FALSE(CanWhiteKingStepIntoBlackKingPath(*b, pawns, nullptr));
}

} // namespace
