// One-field queries of the second level by hand positions at the rules' edges; the test that moves a
// unit for a moment leaves the board as it was.
#include <cstring>
#include <vector>

#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/FieldPawnQueries.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/boardtests/PawnFieldQueries.h"
#include "search/boardtests/TrapAnalysis.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

TEST(FieldPawnQueries, FreeBishopAndDeniedFields)
{
    TFenBoard queen("k7/8/8/8/8/2Q5/8/K7 w - -", 5);
    EXPECT_FALSE(IsFieldAttackedByFreeWhiteBishop(*queen, 4, 4)) << "a queen on the diagonal does not count";
    TFenBoard bishop("k7/8/8/8/8/2B5/8/K7 w - -", 5);
    EXPECT_TRUE(IsFieldAttackedByFreeWhiteBishop(*bishop, 4, 4));
    TFenBoard pinned("k7/8/8/8/8/8/1B6/K5r1 w - -", 5);
    EXPECT_TRUE(IsFieldAttackedByFreeWhiteBishop(*pinned, 4, 4)) << "not on a line with its king and a pinner";

    TFenBoard denied("k7/8/8/3p4/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsFieldDeniedToWhiteByBlackPawns(*denied, 4, 3)) << "the pawn d5 covers e4";
    TFenBoard helped("k7/8/8/3p4/8/5P2/8/K7 w - -", 5);
    EXPECT_FALSE(IsFieldDeniedToWhiteByBlackPawns(*helped, 4, 3)) << "a free white pawn covers e4 too";
    TFenBoard knight("k7/8/8/3p4/8/8/3N4/K7 w - -", 5);
    EXPECT_FALSE(IsFieldDeniedToWhiteByBlackPawns(*knight, 4, 3)) << "a free white knight covers e4";
    TFenBoard none("k7/8/8/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsFieldDeniedToWhiteByBlackPawns(*none, 4, 3));

    TFenBoard neighbour("k7/8/8/8/3b4/8/8/K7 w - -", 5);
    EXPECT_TRUE(HasBlackBishopOnDiagonalNeighbour(*neighbour, 4, 4));
    EXPECT_FALSE(HasBlackBishopOnDiagonalNeighbour(*neighbour, 3, 4));
}

// The file below a field: every field empty and none covered by White; a first-rank field has none.
TEST(FieldPawnQueries, FileBelowFieldEmptyAndUncovered)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/3p4/8/8/8/K7 w - -", "d5", true},
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", "d5", false},   // the king covers d1 and d2
        {"4k3/8/8/3p4/8/8/3P4/K7 w - -", "d5", false},  // a figure stands on the file
        {"4k3/8/8/3p4/8/8/3p4/K7 w - -", "d5", false},  // a black one too
        {"4k3/8/8/3p4/8/8/8/K5B1 w - -", "d5", false},  // the bishop covers d4
        {"4k3/8/8/8/8/8/8/K7 w - -", "d1", true},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        EXPECT_EQ(IsPathBelowFieldFreeOfWhite(*b, Sq(c.Field)), c.Expected) << c.Fen << " " << c.Field;
    }
}

// A capture near the black king that no black figure but the king can answer, and that White covers
// when it lands next to the king.
TEST(FieldPawnQueries, SafeCaptureNearBlackKing)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/3p4/8/8/8/3RK3 w - -", "d1d5", true},
        {"4k3/8/2p5/3p4/8/8/8/3RK3 w - -", "d1d5", false},  // the pawn c6 takes back
        {"4k3/8/8/8/3p4/8/8/3RK3 w - -", "d1d4", false},    // four steps from the king
        {"4k3/3p4/8/8/8/8/8/3RK3 w - -", "d1d7", false},    // next to the king and not covered
        {"4k3/3p4/8/8/8/8/8/B2RK3 w - -", "d1d7", false},   // the bishop a1 does not reach d7
        {"4k3/3p4/8/1B6/8/8/8/3RK3 w - -", "d1d7", true},   // the bishop b5 covers d7
        {"4k3/8/8/8/8/8/8/3RK3 w - -", "d1d5", false},      // no capture
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        const TChessboard* after = PlayLine(*b, {c.Move});
        ASSERT_NE(after, nullptr) << c.Fen;
        EXPECT_EQ(IsLastCaptureNearBlackKingSafe(*after), c.Expected) << c.Fen << " " << c.Move;
    }
}

TEST(FieldPawnQueries, WinFieldAfterMoveRestoresTheBoard)
{
    // The knight on e4 is defended by the pawn d5: a bishop or rook brought to bear does not win it.
    TFenBoard b("k7/8/8/3p4/4n3/8/8/K2R1B2 w - -", 5);
    const TChessboard before = *b;
    EXPECT_FALSE(CanWhiteWinFieldAfterMove(*b, 4, 3, Sq("d1"), Sq("d5"))) << "a capture on d5 puts nothing on e4";
    EXPECT_EQ(0, std::memcmp(&before, &*b, sizeof before));
    EXPECT_FALSE(CanWhiteWinFieldAfterMove(*b, 4, 3, Sq("f1"), Sq("d3"))) << "defended by the pawn";
    EXPECT_EQ(0, std::memcmp(&before, &*b, sizeof before));
    // Undefended: the bishop wins it, and so does the rook after taking the pawn d4.
    TFenBoard open("k7/8/8/8/3pn3/8/8/K2R1B2 w - -", 5);
    const TChessboard openBefore = *open;
    EXPECT_TRUE(CanWhiteWinFieldAfterMove(*open, 4, 3, Sq("f1"), Sq("d3")));
    EXPECT_EQ(0, std::memcmp(&openBefore, &*open, sizeof openBefore));
    EXPECT_TRUE(CanWhiteWinFieldAfterMove(*open, 4, 3, Sq("d1"), Sq("d4"))) << "a capturing move, restored after";
    EXPECT_EQ(0, std::memcmp(&openBefore, &*open, sizeof openBefore));
    // A pawn that promotes is judged as the queen it becomes: the queen on e8 wins the knight b8, which a
    // pawn left on e8 would not even attack. The board gets its pawn back.
    TFenBoard promotion("1n6/4P3/8/8/8/8/8/K6k w - -", 5);
    const TChessboard promotionBefore = *promotion;
    EXPECT_TRUE(CanWhiteWinFieldAfterMove(*promotion, 1, 7, Sq("e7"), Sq("e8"))) << "the new queen takes on b8";
    EXPECT_EQ(0, std::memcmp(&promotionBefore, &*promotion, sizeof promotionBefore));
}

TEST(FieldPawnQueries, BlackWinsTheLastMovedUnit)
{
    TFenBoard capture("k7/8/8/3p4/8/8/8/K2R4 w - -", 5);
    TChessboard* took = PlayLine(*capture, {"d1d5"});
    ASSERT_NE(took, nullptr);
    EXPECT_FALSE(CanBlackWinLastMovedWhiteUnit(*took)) << "after a capture: false at once";
    TFenBoard hang("k7/8/8/2n5/8/8/8/K2R4 w - -", 5);
    TChessboard* hangs = PlayLine(*hang, {"d1d3"});
    ASSERT_NE(hangs, nullptr);
    EXPECT_TRUE(CanBlackWinLastMovedWhiteUnit(*hangs)) << "the knight takes an undefended rook";
    TFenBoard safe("k7/8/8/8/8/8/8/K2R4 w - -", 5);
    TChessboard* nothing = PlayLine(*safe, {"d1d3"});
    ASSERT_NE(nothing, nullptr);
    EXPECT_FALSE(CanBlackWinLastMovedWhiteUnit(*nothing));
}

TEST(FieldPawnQueries, BlackMoveToCoveredField)
{
    TFenBoard b("k7/8/8/8/8/8/r7/4R2K b - -", 6);
    EXPECT_TRUE(IsBlackMoveToFieldCovered(*b, Sq("a2"), Sq("b2"))) << "b2: no white figure bears on it";
    EXPECT_FALSE(IsBlackMoveToFieldCovered(*b, Sq("a2"), Sq("e2"))) << "e2: the rook e1 bears on it, nothing covers";
}

// The pin test takes the black king's edge bits of the position flags into account: a black figure on the
// board's edge, pinned along it, counts as free while the bits are set; one off the edge stays pinned.
TEST(FieldPawnQueries, BlackMoveToCoveredFieldTakesTheEdgeBits)
{
    const struct {
        const char* Fen;
        const char* From;
        const char* To;
        u16 EdgeBits;
        bool Covered;
        const char* Why;
    } cases[] = {
        {"k7/8/8/r7/8/8/8/R6K b - -", "a5", "b5", 0, false, "the rook a5 is pinned along the a-file"},
        {"k7/8/8/r7/8/8/8/R6K b - -", "a5", "b5", 0x08, true, "edge bits set: the edge rook is free, b5 unattacked"},
        {"k7/8/8/r7/8/8/8/R6K b - -", "a5", "b5", 0x18, true, "every edge bit set: the same"},
        {"k7/8/8/r7/8/8/8/R6K b - -", "a5", "a4", 0x08, false, "free, but a4 is attacked and nothing else covers it"},
        {"4k3/8/8/4r3/8/8/8/4R2K b - -", "e5", "d5", 0x08, false, "off the edge the rook e5 stays pinned"},
        {"4k3/8/8/4r3/8/8/8/4R2K b - -", "e5", "e6", 0, true, "along the pin line it may move; no white figure bears on e6"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, 6);
        b->PositionFlags = (u16)((b->PositionFlags & ~PF_BLACK_KING_EDGE_MASK) | c.EdgeBits);
        EXPECT_EQ(IsBlackMoveToFieldCovered(*b, Sq(c.From), Sq(c.To)), c.Covered) << c.Fen << " " << c.From << c.To << ": " << c.Why;
    }
}

TEST(FieldPawnQueries, SoleGuardsOfTheBlackKingZone)
{
    const TMove kingStep{(u8)Sq("a1"), (u8)Sq("a2"), 0, 0};
    TFenBoard open("7k/8/8/8/8/8/8/K5R1 w - -", 5);
    TFieldList<23> guards;
    EXPECT_EQ(CollectSoleGuardsOfBlackKingZone(*open, guards, kingStep), 0) << "h7 has no guard";
    EXPECT_EQ(guards.Count, 1);
    EXPECT_TRUE(guards.Contains((u8)Sq("g1")));

    // g7 has two guards: the second pass finds none of them new, which clears the flag.
    TFenBoard doubled("7k/R7/8/8/8/8/8/K5R1 w - -", 5);
    TFieldList<23> two;
    EXPECT_EQ(CollectSoleGuardsOfBlackKingZone(*doubled, two, kingStep), 0);
    EXPECT_EQ(two.Count, 2);
    EXPECT_TRUE(two.Contains((u8)Sq("a7")));

    const TMove otherKingStep{(u8)Sq("h1"), (u8)Sq("h2"), 0, 0};
    TFenBoard held("k7/8/8/2B5/8/8/8/1R5K w - -", 5);
    TFieldList<23> sole;
    EXPECT_EQ(CollectSoleGuardsOfBlackKingZone(*held, sole, otherKingStep), 1) << "each zone field has one guard";
    EXPECT_EQ(sole.Count, 2);
    EXPECT_TRUE(sole.Contains((u8)Sq("c5")));
    EXPECT_TRUE(sole.Contains((u8)Sq("b1")));
}

TEST(FieldPawnQueries, OfficerTakesOnField)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Takes;
        const char* What;
    } cases[] = {
        {"k7/8/8/8/8/8/3N4/K7 w - -", "e4", true, "an empty field the knight reaches"},
        {"k7/8/8/8/8/8/4P3/K7 w - -", "e4", false, "only a pawn reaches it"},
        {"k7/8/8/3p4/8/8/8/K5B1 w - -", "d5", false, "the bishop g1 does not bear on d5"},
        {"k7/8/8/3p4/8/8/6B1/K7 w - -", "d5", true, "the bishop g2 takes the pawn"},
        {"k7/8/8/8/8/8/1p6/K7 w - -", "b2", false, "only the king could take"},
        {"k7/8/8/8/8/8/3N4/K7 w - -", "d2", false, "a white unit stands there"},
        {"7k/8/8/8/8/8/8/R6K w - -", "a5", true, "a rook along its file"},
        {"7k/8/8/8/8/8/8/R6K w - -", "b5", false, "off the rook's lines"},
        {"7k/8/8/8/8/8/8/N6K w - -", "b3", true, "a knight's jump"},
        {"7k/8/8/8/8/8/6K1/8 w - -", "g3", false, "only the king covers it"},
        {"7k/8/8/8/8/1p6/8/R6K w - -", "b3", false, "a black pawn no officer can take"},
        {"7k/8/8/8/8/p7/8/R6K w - -", "a3", true, "a black pawn the rook takes"},
        {"4k3/8/8/8/4r3/8/4B3/4K3 w - -", "d3", true, "an empty field: the reach is asked without pins"},
        {"4k3/8/8/8/4r3/3p4/4B3/4K3 w - -", "d3", false, "a black unit: the pinned bishop may not take"},
        {"4k3/8/8/8/3r4/3p4/4B3/4K3 w - -", "d3", true, "the same bishop unpinned takes"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        const int t = Sq(c.Field);
        EXPECT_EQ(CanWhiteOfficerTakeOnField(*b, SquareFile(t), SquareRank(t)), c.Takes) << c.What;
    }
}

TEST(FieldPawnQueries, FieldGuardedByWhitePawn)
{
    struct TCase {
        const char* Fen;
        const char* Move;   // Black's move before the question, or null
        const char* Field;
        bool Guarded;
        const char* What;
    } cases[] = {
        {"k7/4p3/8/3P4/8/8/8/K7 b - -", "e7e5", "e5", true, "d5 takes the double-stepped pawn en passant"},
        {"k7/8/4p3/3P4/8/8/8/K7 b - -", "e6e5", "e5", false, "after a single step there is no en passant"},
        {"k7/8/4p3/3P4/5P2/8/8/K7 b - -", "e6e5", "e5", true, "f4 guards e5"},
        {"k7/8/8/8/8/3p4/2P5/K7 w - -", nullptr, "d3", true, "c2 takes on d3"},
        {"k7/8/8/8/8/3p4/2P5/K6r w - -", nullptr, "d3", false, "White is in check from another field"},
        {"k7/8/8/8/8/3b4/2P5/1K6 w - -", nullptr, "d3", true, "the pinned pawn takes its pinner"},
        {"k7/8/8/8/8/3p4/2P3r1/2K5 w - -", nullptr, "d3", true, "the rook g2 bears on the pawn but pins nothing"},
        {"k7/8/8/8/8/3p4/2P5/3K4 w - -", nullptr, "d3", true, "c2 takes next to its king"},
        {"k7/2r5/8/8/8/3p4/2P5/2K5 w - -", nullptr, "d3", false, "the c-pawn is pinned on its file"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Move ? 6 : 5);
        TChessboard* board = c.Move ? PlayLine(*b, {c.Move}) : &*b;
        ASSERT_NE(board, nullptr) << c.What;
        EXPECT_EQ(TestFieldGuardedByWhitePawn(*board, Sq(c.Field)), c.Guarded) << c.What;
    }
    // The en-passant guard needs the board the double step came from: a board without one (its last move
    // known from the position alone) gives none.
    TFenBoard ep("k7/8/8/3Pp3/8/8/8/K7 w - e6", 5);
    EXPECT_TRUE(TestFieldGuardedByWhitePawn(*ep, Sq("e5"))) << "the position set up with the board before the double step";
    TChessboard alone = *ep;
    alone.Parent = nullptr;
    EXPECT_FALSE(TestFieldGuardedByWhitePawn(alone, Sq("e5"))) << "the same last move with no earlier board";
}

TEST(FieldPawnQueries, UnlistedWhitePawnGuardingField)
{
    // FindUnlistedWhitePawnGuardingField under its name in the trap analysis.
    TFenBoard b("k7/8/8/8/8/3P1P2/8/K7 w - -", 5);
    struct TCase {
        std::vector<const char*> Listed;
        const char* Field;
        int Expected;   // -1 none
        const char* What;
    } cases[] = {
        {{}, "e4", Sq("d3"), "the left-hand pawn first"},
        {{"d3"}, "e4", Sq("f3"), "the right-hand pawn when the left one is listed"},
        {{"d3", "f3"}, "e4", -1, "both listed"},
        {{}, "g4", Sq("f3"), "only the left-hand pawn stands there"},
        {{}, "e3", -1, "no pawn below"},
        {{}, "e1", -1, "the first rank"},
    };
    for (const TCase& c : cases) {
        TFieldList<23> listed;
        for (const char* f : c.Listed) listed.AddUnique((u8)Sq(f));
        const int t = Sq(c.Field);
        EXPECT_EQ(FindUnlistedSupportingWhitePawn(*b, SquareFile(t), SquareRank(t), listed), c.Expected) << c.What;
    }
}

TEST(FieldPawnQueries, FieldAttackedByBlockedWhiteFigure)
{
    // The knight b1 bears on the pawn d2 and every step of it is taken by a white pawn.
    struct TCase {
        const char* Fen;
        bool Attacked;
        const char* What;
    } cases[] = {
        {"7k/8/8/8/8/P1P5/3P4/KN6 w - -", true, "the knight b1 is blocked by its own pawns"},
        {"7k/8/8/8/8/P1P5/3P4/KN1r4 w - -", false, "the knight is pinned by the rook d1: a marked attacker"},
        {"7k/8/8/8/8/P7/3P4/KN6 w - -", false, "c3 is free: the knight is not blocked"},
        {"7k/8/8/8/8/P1P5/3P4/K1B5 w - -", false, "the bishop c1 steps to b2"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        EXPECT_EQ(IsFieldAttackedByBlockedWhiteFigure(*b, 3, 1), c.Attacked) << c.What;
    }
}

TEST(FieldPawnQueries, BlackQueenOnLastMoveDiagonal)
{
    // Black's last move left a field on the queen's diagonal; the rook d1 may take the queen d4.
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Exposed;
        const char* What;
    } cases[] = {
        {"k7/8/8/4p3/3q4/8/8/3R3K b - -", "e5e4", true, "e5 shares the diagonal and the queen is loose"},
        {"k7/7p/8/8/3q4/8/8/3R3K b - -", "h7h6", false, "h7 is off the queen's diagonals"},
        {"k7/8/8/2p1p3/3q4/8/8/3R3K b - -", "e5e4", false, "the pawn c5 guards the queen"},
        {"k7/8/8/4p3/3q4/8/8/q2R3K b - -", "e5e4", false, "two black queens"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        TChessboard* child = PlayLine(*b, {c.Move});
        ASSERT_NE(child, nullptr) << c.What;
        EXPECT_EQ(IsBlackQueenOnLastMoveDiagonal(*child), c.Exposed) << c.What;
    }
}

} // namespace
