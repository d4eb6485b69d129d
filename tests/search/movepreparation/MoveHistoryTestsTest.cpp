// Move-history and forced-reach tests: lines of moves played on the ply stack from hand positions.
#include "core/PlyStack.h"
#include "search/shortsearches/MoveHistoryTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TMove MoveOf(const char* text) { return {Sq(text), Sq(text + 2), 0, 0}; }

// Plays the moves one after another, each in the slot of the board before it; returns the last board.
TChessboard& PlayLine(TChessboard& root, std::initializer_list<const char*> moves)
{
    TChessboard* b = &root;
    for (const char* text : moves) {
        TChessboard& child = CopyIntoChildSlot(*b);
        TMove m = MoveOf(text);
        const bool made = b->IsWhiteToMove() ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) != 0;
        EXPECT_TRUE(made) << text;
        b = &child;
    }
    return *b;
}

TEST(MoveHistoryTests, WhiteMovePlayableOnBoard)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Playable;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/PP6/KN6 w - - 0 1", "b1c3", true, "a knight jumps over the pawns"},
        {"k7/8/8/8/8/8/8/KR1P4 w - - 0 1", "b1e1", false, "the rook's way is blocked"},
        {"k7/8/8/8/8/8/8/KR1P4 w - - 0 1", "b1d1", false, "the target holds a white figure"},
        {"k7/8/8/8/8/8/8/KR1p4 w - - 0 1", "b1d1", true, "a capture"},
        {"k7/8/8/8/8/8/8/K1R5 w - - 0 1", "b1c1", false, "no white figure on the start square"},
        {"k3r3/8/8/8/4R3/8/8/4K3 w - - 0 1", "e4a4", false, "a pinned rook leaves the line"},
        {"k3r3/8/8/8/4R3/8/8/4K3 w - - 0 1", "e4e6", true, "a pinned rook stays on the line"},
        {"k7/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", false, "the king into the rook's rank"},
        {"k7/8/8/8/8/8/r7/4K3 w - - 0 1", "e1f1", true, "a safe king step"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CanWhiteMoveBePlayedOn(PlainBoard(c.Fen), MoveOf(c.Move)), c.Playable) << c.Why;
}

TEST(MoveHistoryTests, WhiteRooksSwappingLines)
{
    struct TCase {
        std::initializer_list<const char*> Line;
        u16 Expected;
        const char* Why;
    } cases[] = {
        {{"a3c3", "h8g8", "c5a5", "g8h8"}, (u16)(Sq("c3") * 256 + Sq("a5")), "a to c, then c to a"},
        {{"a3c3", "h8g8", "c5c7", "g8h8"}, 0, "the second move keeps its file"},
        {{"a3a4", "h8g8", "c5c3", "g8h8"}, 0, "both keep their files, but the ranks do not swap"},
        {{"a3b3", "h8g8", "c5a5", "g8h8"}, 0, "the files do not match"},
    };
    for (const TCase& c : cases) {
        TFenBoard root("7k/8/8/2R5/8/R7/8/K7 w - - 0 1", 9);
        EXPECT_EQ(DidWhiteRooksSwapLines(PlayLine(*root, c.Line)), c.Expected) << c.Why;
    }
    TFenBoard root("7k/8/8/2R5/8/R7/8/K7 w - - 0 1", 9);
    EXPECT_EQ(DidWhiteRooksSwapLines(*root), 0) << "no line behind the root";
}

TEST(MoveHistoryTests, RanksSwapWhenBothRooksKeepTheirFiles)
{
    TFenBoard root("7k/8/8/2R5/8/R7/8/K7 w - - 0 1", 9);
    // a3 to a5 (rank 2 to 4), then c5 to c3 (rank 4 to 2).
    EXPECT_EQ(DidWhiteRooksSwapLines(PlayLine(*root, {"a3a5", "h8g8", "c5c3", "g8h8"})), Sq("a5") * 256 + Sq("c3"));
}

TEST(MoveHistoryTests, BlackReachesFieldWithinPlies)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        u16 Plies;
        bool Reached;
        const char* Why;
    } cases[] = {
        {"7k/8/8/7r/8/8/8/K7 b - - 0 1", "h1", 1, true, "the rook goes to h1 at once"},
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", "g7", 1, true, "the king steps next to a free field"},
        {"7k/8/8/8/8/8/6R1/K7 b - - 0 1", "g7", 1, false, "the king's step is covered, no other figure"},
        // Black's rook check on b1 leaves White only king steps, and the knight stays on a1 to be taken.
        {"1r2k3/8/8/8/7P/8/8/N6K b - - 0 1", "a1", 3, true, "the check leaves the knight on its field"},
        // With the white king off the first rank every rook move lets the knight jump away to a field
        // Black does not reach: the field to reach goes with the knight.
        {"1r2k3/8/8/8/7P/7K/8/N7 b - - 0 1", "a1", 3, false, "the knight's new field is the one to reach"},
        {"1r2k3/8/8/8/7P/7K/8/N7 b - - 0 1", "a1", 1, false, "nothing takes on a1 at once"},
        {"7k/8/8/7r/8/8/8/K7 b - - 0 1", "h1", 0, false, "no ply, no move"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 10);
        EXPECT_EQ(CanBlackReachFieldWithin(*b, Sq(c.Field), c.Plies), c.Reached) << c.Why;
    }
}

// An even number of plies ends with a White ply that brings no black figure anywhere: it answers as
// the odd count below it (the look-ahead used to recurse past its base case).
TEST(MoveHistoryTests, EvenPlyCountsAnswerAsTheOddCountBelow)
{
    for (const char* fen : {"7k/8/8/7r/8/8/8/K7 b - - 0 1", "7k/8/8/8/8/8/6R1/K7 b - - 0 1", "1r2k3/8/8/8/7P/8/8/N6K b - - 0 1",
                            "1r2k3/8/8/8/7P/7K/8/N7 b - - 0 1"}) {
        for (const char* field : {"h1", "g7", "a1"}) {
            TFenBoard b(fen, 10);
            EXPECT_EQ(CanBlackReachFieldWithin(*b, Sq(field), 2), CanBlackReachFieldWithin(*b, Sq(field), 1)) << fen << " " << field;
            EXPECT_EQ(CanBlackReachFieldWithin(*b, Sq(field), 4), CanBlackReachFieldWithin(*b, Sq(field), 3)) << fen << " " << field;
        }
    }
}

// Without ply-stack slots below the board the look-ahead gives the immediate answer only.
TEST(MoveHistoryTests, NoLookAheadBelowTheLastSlots)
{
    TFenBoard b("1r2k3/8/8/8/7P/8/8/N6K b - - 0 1", 2);
    ASSERT_EQ(b->PliesLeft, 2);
    EXPECT_TRUE(CanBlackReachFieldWithin(*b, Sq("a1"), 3)) << "two plies still give the slots of the look-ahead";
    b->PliesLeft = 0;
    EXPECT_EQ(CanBlackReachFieldWithin(*b, Sq("a1"), 3), CanBlackReachFieldWithin(*b, Sq("a1"), 1));
}

TEST(MoveHistoryTests, RecentlyMovedBlackOfficer)
{
    const char* fen = "1r2k3/8/8/8/8/8/1R6/K7 w - - 0 1";
    TFenBoard root(fen, 9);
    EXPECT_EQ(FindRecentlyMovedBlackOfficer(*root), NoSquare) << "at the root";
    EXPECT_EQ(FindRecentlyMovedBlackOfficer(PlayLine(*root, {"a1b1", "b8b5"})), Sq("b5")) << "the rook just moved";
    EXPECT_EQ(FindRecentlyMovedBlackOfficer(PlayLine(*root, {"a1b1", "b8b5", "b1c1", "e8d8"})), Sq("b5")) << "two moves back";
    EXPECT_EQ(FindRecentlyMovedBlackOfficer(PlayLine(*root, {"a1b1", "b8b5", "b2b5", "e8d8"})), NoSquare)
        << "the rook was taken: the most recent officer move no longer stands";
    EXPECT_EQ(FindRecentlyMovedBlackOfficer(PlayLine(*root, {"a1b1", "e8d8"})), NoSquare) << "a king move only";
}

}  // namespace
