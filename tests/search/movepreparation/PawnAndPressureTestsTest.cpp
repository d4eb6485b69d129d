// Pawn tests, attack counts, winnable figures, safe captures and the rook-line score of White's move
// preparation: tables of hand positions with their edge cases.
#include <cstring>
#include <set>

#include "core/PlyStack.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/kingwalks/KingPressureTests.h"
#include "search/pawnraces/MovePreparationPawnTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/support/FenPositions.h"

namespace {

// The first Count entries of the list as a set, so a comparison does not depend on the order in
// which the search found the fields. A field entered twice would not show either.
std::set<int> Members(const TFieldList<64>& list) { return std::set<int>(list.Fields, list.Fields + list.Count); }
std::set<int> SquaresOf(std::initializer_list<const char*> names)
{
    std::set<int> s;
    for (const char* n : names) s.insert(Sq(n));
    return s;
}

// The first row meets every condition and each later row is meant to fail by a single one: the
// distance in files, the empty promotion square or the seventh rank.
TEST(PawnTests, PawnReadyToPromoteNearBlackKing)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"2k5/1P6/8/8/8/8/8/K7 w", true, "b7 beside the king's file, b8 empty"},
        {"k7/3P4/8/8/8/8/8/K7 w", false, "d7 two files from the king"},
        {"1nk5/1P6/8/8/8/8/8/K7 w", false, "b8 occupied"},
        {"k7/8/1P6/8/8/8/8/K7 w", false, "not on the seventh rank"},
    };
    for (const TCase& c : cases) EXPECT_EQ(HasWhitePawnReadyToPromoteNearBlackKing(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

// A push and a capture follow different rules. A push fails on a field that White attacks and
// Black does not defend; a capture counts even when the taken knight on c4 is defended by b3. A
// pin limits both: with the bishop on h5 and the king on e8, f7-f6 opens the diagonal, while f7xg6
// removes the pinning bishop itself.
TEST(PawnTests, BlackPawnSafeMoveOrCapture)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"7k/8/8/1n1p4/8/8/8/K2R4 b", true, "d4 is attacked by the rook but the knight defends it"},
        {"7k/8/8/3p4/8/8/8/K2R4 b", false, "the push runs into the rook and nothing defends d4"},
        {"7k/8/8/3p4/2NP4/1P6/8/K7 b", true, "a capture is enough, whatever defends the knight"},
        {"7k/8/8/3p4/3P4/1P6/8/K7 b", false, "blocked pawn, nothing to take"},
        {"4k3/5p2/8/7B/8/8/8/K7 b", false, "the push would leave the pin diagonal"},
        {"4k3/5p2/6B1/8/8/8/8/K7 b", true, "the capture along the pin diagonal is free"},
        {"4k3/4p1n1/8/8/8/8/8/K3R3 b", true, "a push along the pinning file onto a square the knight defends"},
    };
    for (const TCase& c : cases) EXPECT_EQ(HasBlackPawnSafeMoveOrCapture(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

// Only pawns on the highest rank that holds one compete, so b4 plays no part beside e5. Among them
// the better score wins, and a tie goes to the higher square: c5 and f5 give f5, until a knight on
// f7 spoils the f-pawn's way and c5 wins.
TEST(PawnTests, AdvanceableWhitePawnOnTopRank)
{
    struct TCase {
        const char* Fen;
        const char* Expected;  // nullptr: 255
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w", nullptr, "no white pawn"},
        {"7k/8/8/4P3/1P6/8/8/K7 w", "e5", "one pawn alone on the highest rank"},
        {"7k/8/8/2P2P2/8/8/8/K7 w", "f5", "equal scores: the higher square"},
        {"7k/5n2/8/2P2P2/8/8/8/K7 w", "c5", "a black knight stands ahead of the f-pawn"},
        {"7k/2r5/8/2P2P2/8/8/8/K7 w", "f5", "the rook on c7 guards c6 and c8 and stands in the c-pawn's way"},
        {"7k/8/8/2P1P1P1/8/8/8/K7 w", "e5", "three on the rank: the king's squares stop the g-pawn, c5 and e5 tie"},
    };
    for (const TCase& c : cases) {
        // 255 lies outside the 64 fields, so the answer for no pawn cannot be mistaken for a
        // square.
        const u8 expected = c.Expected ? Sq(c.Expected) : 255;
        EXPECT_EQ(FindAdvanceableWhitePawnOnRank(PlainBoard(c.Fen)), expected) << c.Why;
    }
}

// The guard in the second and third rows is White's own bishop on b6, which covers d8 through c7.
// The two boards differ only in the white king: on c6 it stands next to the bishop and protects
// it, on e6 it does not, and the answer turns from true to false.
TEST(PawnTests, SafePromotionOfSeventhRankPawn)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"8/P7/8/8/8/8/8/K6k w", true, "the black king is far"},
        {"4k3/3P4/1BK5/8/8/8/8/8 w", true, "one guard of d8 that White itself protects"},
        {"4k3/3P4/1B2K3/8/8/8/8/8 w", false, "the single guard of d8 is unprotected"},
        {"2k5/8/3P4/8/8/8/8/K7 w", false, "no seventh-rank pawn"},
    };
    for (const TCase& c : cases) EXPECT_EQ(HasSafePromotionOfSeventhRankPawn(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

// Two distances come out of the black list: the return value is measured to the white king, the
// out byte to the black king. With b6 as the only unprotected pawn these are b6 to a1 and b6 to
// a8.
TEST(PawnTests, UnprotectedPawnLists)
{
    TFieldList<64> list;
    u8 out = 99;
    const TChessboard b = PlainBoard("k7/8/1p6/2p5/8/8/8/K7 w");
    EXPECT_EQ(ListUnprotectedBlackPawns(b, list, &out), PackedDistance(Sq("b6"), Sq("a1")));
    EXPECT_EQ(Members(list), SquaresOf({"b6"})) << "c5 is protected by b6";
    EXPECT_EQ(out, PackedDistance(Sq("b6"), Sq("a8")));

    // The list is reused by the calls that follow, so it is emptied before each of them; otherwise
    // b6 from the first position could show up in a later set.
    list.Clear();
    out = 99;
    EXPECT_EQ(ListUnprotectedBlackPawns(PlainBoard("8/2k5/1p6/2p5/8/8/8/K7 w"), list, &out), 127) << "the king protects b6";
    EXPECT_EQ(out, 99) << "no unprotected pawn leaves the out byte untouched";

    list.Clear();
    // The out pointer may be null when the caller has no use for the distance to the black king;
    // the returned distance to the white king is still given.
    EXPECT_EQ(ListUnprotectedBlackPawns(PlainBoard("7k/1p6/2p5/8/8/8/8/K7 w"), list, nullptr), PackedDistance(Sq("b7"), Sq("a1")));
    EXPECT_EQ(Members(list), SquaresOf({"b7"})) << "a seventh-rank pawn is never protected by a pawn; c6 is";

    list.Clear();
    EXPECT_EQ(ListWhitePawnsWithoutPawnSupport(PlainBoard("k7/8/8/8/3P4/2P5/8/K7 w"), list), PackedDistance(Sq("c3"), Sq("a1")));
    EXPECT_EQ(Members(list), SquaresOf({"c3"}));
    list.Clear();
    // The white list answers 255 when it finds nothing, the black list 127. A caller that tests
    // for an empty result must not swap the two.
    EXPECT_EQ(ListWhitePawnsWithoutPawnSupport(PlainBoard("k7/8/8/8/8/8/8/K7 w"), list), 255);
}

// The pawn list is empty in every row, so only the material decides. A black knight or a second
// white rook gives 0 at once; with a single white rook the test goes on, and no listed pawn then
// means 1.
TEST(PawnTests, BlackPawnsOutOfWhiteKingReach)
{
    TFieldList<23> none;
    struct TCase {
        const char* Fen;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/n7/K7 w", 0, "Black keeps a knight"},
        {"k7/8/8/8/8/8/8/K5R1 w", 1, "a single officer is lifted first; no listed pawn"},
        {"k7/8/8/8/8/8/8/K4RR1 w", 0, "two white officers"},
    };
    for (const TCase& c : cases) EXPECT_EQ(AreBlackPawnsOutOfWhiteKingReach(PlainBoard(c.Fen), none, nullptr), c.Expected) << c.Why;
}

TEST(PawnTests, UnstoppablePawnKeepsTheChild)
{
    TFenBoard b("7k/P7/8/8/8/8/8/K7 w - - 0 1");
    TChessboard& child = *b->PlyStack->ChildSlot(b->PliesLeft);
    // The child board is filled with a pattern that no real position would leave behind, so a
    // trial move played on it and not undone shows up in the byte comparison below.
    std::memset(&child, 0x5A, sizeof child);
    TChessboard before;
    // The copy is made with memcpy because the check compares raw bytes: a plain assignment need
    // not carry over the padding between the fields.
    std::memcpy(&before, &child, sizeof child);
    EXPECT_TRUE(HasUnstoppableWhitePawnKeepingChild(*b, child, nullptr));
    EXPECT_EQ(std::memcmp(&child, &before, sizeof child), 0);
}

// The window reaches two steps from the field and includes the field itself. From a1 the pawns on
// b3 and c2 are two steps away and count, while a4 and c4 are three ranks up and do not. From b3
// all five count, the pawn on b3 among them.
TEST(PawnTests, BlackPawnsAroundField)
{
    const TChessboard b = PlainBoard("k7/8/8/8/p1p5/1p6/p1p5/K7 w");
    EXPECT_EQ(CountBlackPawnsAroundField(b, (i8)Sq("a1")), 3) << "cut by the corner: a2, b3, c2";
    EXPECT_EQ(CountBlackPawnsAroundField(b, (i8)Sq("b3")), 5);
    EXPECT_EQ(CountBlackPawnsAroundField(b, (i8)Sq("h8")), 0);
}

// The king on h8 has three neighbours, g7, g8 and h7, and the rook sees the first two up the open
// g-file. Nothing stands on that file for the x-ray count to look through, so both counts are 2.
TEST(KingPressure, AttackCountsInTheCorner)
{
    const TChessboard b = PlainBoard("7k/8/8/8/8/8/8/K5R1 w");
    EXPECT_EQ(CountWhiteAttacksAroundBlackKing(b), 2) << "g7 and g8; only three fields are summed";
    EXPECT_EQ(CountWhiteXRayAttacksAroundBlackKing(b), 2);
    EXPECT_EQ(CountWhiteAttacksAroundBlackKing(PlainBoard("7k/8/8/8/8/8/8/K7 w")), 0);
}

// For a defended figure the kind of attacker decides. A bishop is not enough against the rook, but
// a pawn is; the queen falls to a rook, not to another queen. In the second row the pawn on c4
// also closes the bishop's diagonal, so the pawn alone makes the difference.
TEST(KingPressure, WinnableBlackFigures)
{
    struct TCase {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/4p3/3r4/8/1B6/8/7K w", false, "a defended rook attacked by a bishop"},
        {"k7/8/4p3/3r4/2P5/1B6/8/7K w", true, "a free white pawn attacks the defended rook"},
        {"k7/8/4p3/3q4/8/8/8/3R3K w", true, "a defended queen attacked by a rook"},
        {"k7/8/4p3/3q4/8/8/8/3Q3K w", false, "a defended queen attacked only by a queen"},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsSomeBlackFigureWinnable(PlainBoard(c.Fen)), c.Expected) << c.Why;
}

// Besides giving check, the capture must not simply be taken back. The black king counts as a
// recapturer: on d6 it takes the rook on d5 unless the bishop on b3 covers that field too.
TEST(KingPressure, SafeCaptures)
{
    struct TCase {
        const char* Fen;
        const char* Target;  // nullptr: any
        bool Expected;
        const char* Why;
    } cases[] = {
        // Only White's checking moves are judged.
        {"3k4/8/8/3n4/8/8/8/3R3K w", nullptr, true, "an undefended knight taken with check"},
        {"k7/8/8/3n4/8/8/8/3R3K w", nullptr, false, "the same capture without check"},
        {"3k4/8/4p3/3n4/8/8/8/3R3K w", nullptr, false, "the pawn takes back"},
        {"8/8/3k4/3n4/8/8/8/3R3K w", nullptr, false, "next to the black king with no second cover"},
        {"8/8/3k4/3n4/8/1B6/8/3R3K w", nullptr, true, "the bishop covers d5 as well"},
        {"3k4/8/8/8/8/4n3/3K4/3R4 w", nullptr, true, "the king takes, uncovering the rook's check"},
        {"3k4/8/8/8/5p2/4n3/3K4/3R4 w", nullptr, false, "the king may not take a defended figure"},
        {"3k4/8/8/3n4/8/8/8/3R3K w", "d5", true, "aimed at the captured figure's square"},
    };
    for (const TCase& c : cases) {
        // The table's positions stop at the side to move; the added fields say no castling, no en
        // passant and fresh move counters.
        TFenBoard b(std::string(c.Fen) + " - - 0 1");
        EXPECT_EQ(HasSafeWhiteCaptureToward(*b, c.Target ? (i8)Sq(c.Target) : (i8)-1), c.Expected) << c.Why;
    }
}

// The rook has to reach a safe field on its own file from which it looks along the rank at a black
// figure beside the king. From d1 that is d7, facing the knight on c7; a guard on d7 or a pawn on
// d5 is enough to end the route.
TEST(KingPressure, FileRouteToBlackFigureNearKing)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/8/1R5K w", "b1", false, "the rook's file is next to the king's"},
        {"8/1kn5/8/8/8/8/8/3R3K w", "d1", true, "d7 is safe and looks at the knight beside the king"},
        {"4b3/1kn5/8/8/8/8/8/3R3K w", "d1", false, "the bishop guards d7, and d6 and d8 see no figure"},
        {"8/1kn5/8/3P4/8/8/8/3R3K w", "d1", false, "the own pawn blocks the file"},
    };
    for (const TCase& c : cases) EXPECT_EQ(HasFileRouteToBlackFigureNearKing(PlainBoard(c.Fen), Sq(c.Field)), c.Expected) << c.Why;
}

TEST(RookLineScore, TableOfPositions)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        // A sum of flags: 1 for the rank, 2 for the file, 4 more for a partner on the rank, 16
        // when that partner is attacked and 64 when it can walk up next to the black king. An
        // attacked partner on g4 thus gives 5 + 16 + 2 = 23.
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/3R4/8/8/7K w", "d4", 1 + 2, "a rook alone on an open rank and file"},
        {"k7/8/8/8/3R2R1/8/8/7K w", "d4", 5 + 2, "a partner on the rank"},
        {"k7/8/8/8/3R1N2/8/8/7K w", "d4", 2, "a knight on the rank fails the rank scan"},
        {"k7/2p1p3/3p4/8/3R4/8/8/7K w", "d4", 1, "a pawn defended twice ends the file scan; the rank bits stay"},
        {"7k/8/8/8/R2R4/8/8/K7 w", "d4", 5 + 2, "a partner on the a-file found by the edge rule"},
        {"k7/8/8/8/R2R4/8/8/7K w", "d4", 5 + 64 + 2, "that partner walks up its file next to the black king"},
        {"k7/8/8/8/3R2Rr/8/8/7K w", "d4", 5 + 16 + 2, "the partner on g4 is attacked by the black rook"},
        {"7k/8/8/8/3R1r2/8/8/K7 w", "d4", 2, "with the scored rook lifted no white figure attacks the black rook: the rank scan fails"},
        {"7k/8/8/8/1Q1R1r2/8/8/K7 w", "d4", 5 + 2, "the queen behind the scored rook attacks the black rook through d4"},
    };
    // The field is scored as if its rook were lifted, which the last two rows depend on: the rook
    // on d4 does not count as an attacker of f4, but the queen on b4 then sees f4 through the
    // emptied d4.
    for (const TCase& c : cases) {
        const u8 f = Sq(c.Field);
        EXPECT_EQ(ScoreRookLinesThroughField(PlainBoard(c.Fen), (i8)SquareFile(f), (i8)SquareRank(f)), c.Expected) << c.Why;
    }
}

}  // namespace
