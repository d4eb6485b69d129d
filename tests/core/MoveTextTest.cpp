/*
 * Checks the conversion between moves and their text in both directions, the errors raised for
 * unreadable text, and the helpers that compare and order moves. Tables of cases drive the writing
 * and parsing tests, with Move building the operands from square names. Bad input is reported in
 * two ways, as a ChessException or as a bare std::string, so ThrownText folds both into one
 * prefixed string that a table can hold. Messages are compared whole, so rewording one in the core
 * breaks a test here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/FigureLetters.h"
#include "core/MoveText.h"
#include "tests/support/TestBoards.h"

namespace {

// The prefix records which type was thrown, so a change from one to the other fails even when the
// message stays the same. An exception of another type passes through to the test framework.
std::string ThrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ChessException& e) {
        return "ChessException: " + e.Message;
    } catch (const std::string& s) {
        return "text: " + s;
    }
    return "nothing";
}

TMove Move(const char* from, const char* to, u8 promotion = 0, u8 sortKey = 0)
{
    return TMove{Sq(from), Sq(to), promotion, sortKey};
}

// Letters of both languages map to one type, so B and G are each a bishop. The refused characters
// include 'E' and the space, which Move2String can write: its output cannot always be read back.
TEST(FigureLetters, EnglishAndPolishInEitherCase)
{
    const struct { const char* letters; u8 type; } cases[] = {
        {"Kk", FT_KING}, {"Pp", FT_PAWN}, {"BbGg", FT_BISHOP}, {"RrWw", FT_ROOK}, {"QqHh", FT_QUEEN}, {"NnSs", FT_KNIGHT},
    };
    for (const auto& c : cases)
        for (const char* l = c.letters; *l; ++l) EXPECT_EQ(FigureLetterToCode(*l), c.type) << *l;
    for (char bad : {'1', ' ', 'x', 'X', 'E', 'a', '\n'})
        EXPECT_EQ(ThrownText([&] { FigureLetterToCode(bad); }), std::string("text: Unknown figure letter: ") + bad);
}

TEST(MoveText, Move2String)
{
    // Castling is told by the king's two-file step from its home square, so Ke1-f2 stays an
    // ordinary move. Mark bits in the promotion byte do not change the letter: FT_KNIGHT |
    // KeepMark still gives N. Odd values have a fixed text too: an empty figure or promotion code
    // 3 prints E, and equal squares print a lone dash.
    const struct { TMove move; u8 figure; bool capture; const char* text; } cases[] = {
        {Move("e2", "e4"), WPAWN, false, "e2-e4"},
        {Move("g1", "f3"), WKNIGHT, false, "Ng1-f3"},
        {Move("c4", "f7"), WBISHOP, true, "Bc4:f7"},
        {Move("e7", "e8", FT_QUEEN), WPAWN, false, "e7-e8Q"},
        {Move("d2", "c1", FT_KNIGHT | KeepMark), BPAWN, true, "d2:c1N"},
        {Move("a7", "a8", FT_ROOK), WPAWN, false, "a7-a8R"},
        {Move("a7", "a8", FT_BISHOP), WPAWN, false, "a7-a8B"},
        {Move("a7", "a8", FT_PAWN), WPAWN, false, "a7-a8 "},
        {Move("a7", "a8", FT_KING), WPAWN, false, "a7-a8K"},
        {Move("a7", "a8", 3), WPAWN, false, "a7-a8E"},
        {Move("e5", "d6"), WPAWN, true, "e5:d6"},
        {Move("e1", "g1"), WKING, false, "0-0"},
        {Move("e1", "c1"), WKING, false, "0-0-0"},
        {Move("e8", "g8"), BKING, false, "0-0"},
        {Move("e8", "c8"), BKING, false, "0-0-0"},
        {Move("e1", "f2"), WKING, false, "Ke1-f2"},
        {Move("h8", "a1"), BQUEEN, true, "Qh8:a1"},
        {Move("a1", "a8"), BROOK, false, "Ra1-a8"},
        {Move("e2", "e4"), EMPTY, false, "Ee2-e4"},
        {Move("e4", "e4"), WKING, false, "-"},
    };
    for (const auto& c : cases) {
        char buffer[8];
        // The longest texts here, such as "e7-e8Q", take six characters and a terminator, bytes 0
        // to 6. The filler in byte 7 must therefore survive the call.
        std::memset(buffer, '#', sizeof buffer);
        Move2String(c.move, buffer, c.figure, c.capture);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[7], '#') << "wrote past the 7 bytes: " << c.text;
    }
}

TEST(MoveText, String2MoveParses)
{
    // Surrounding blanks are dropped, and the leading figure letter is not checked, as the X of
    // "Xg1-f3" shows. Castling text names no squares, so the colour flag picks the rank: "0-0" is
    // e1-g1 for White and e8-g8 for Black.
    const struct { const char* text; bool white; const char* from; const char* to; u8 promotion; } cases[] = {
        {"e2-e4", true, "e2", "e4", 0},
        {"  e2-e4 ", true, "e2", "e4", 0},
        {"Ng1-f3", true, "g1", "f3", 0},
        {"Xg1-f3", true, "g1", "f3", 0},
        {"Bc4:f7", true, "c4", "f7", 0},
        {"e5xd6", false, "e5", "d6", 0},
        {"E2-E4", true, "e2", "e4", 0},
        {"e7-e8Q", true, "e7", "e8", FT_QUEEN},
        {"e7-e8q", true, "e7", "e8", FT_QUEEN},
        {"e7-e8H", true, "e7", "e8", FT_QUEEN},
        {"b2-b1s", false, "b2", "b1", FT_KNIGHT},
        {"Pe7:d8R", true, "e7", "d8", FT_ROOK},
        {"0-0", true, "e1", "g1", 0},
        {"0-0-0", true, "e1", "c1", 0},
        {"0-0", false, "e8", "g8", 0},
        {"0-0-0", false, "e8", "c8", 0},
        {" 0-0 ", false, "e8", "g8", 0},
    };
    for (const auto& c : cases) {
        // Every field starts with a value that no case expects, so a field the parser forgets to
        // write shows up, the zero promotion and sort key included.
        TMove m{99, 99, 0xFF, 0xFF};
        String2Move(m, c.text, c.white);
        EXPECT_EQ(m.From, Sq(c.from)) << c.text;
        EXPECT_EQ(m.To, Sq(c.to)) << c.text;
        EXPECT_EQ(m.Promotion, c.promotion) << c.text;
        EXPECT_EQ(m.SortKey, 0) << c.text;
    }
}

TEST(MoveText, String2MoveErrorsLeaveTheSquares)
{
    // The kind of error depends on which check fails first. In "Ke2-e4x" the last letter is taken
    // for a promotion letter and refused as such, whereas the plus sign of "Qd1-h5+" fails on
    // length. Castling needs zeros: "O-O" with capital letters is refused as an unknown figure
    // letter.
    const struct { const char* text; const char* thrown; } cases[] = {
        {"", "ChessException: Empty string"},
        {"e2e4", "ChessException: Improper string length"},
        {"   ", "ChessException: Improper string length"},
        {"Ke2-e4x", "text: Unknown figure letter: x"},
        {"e7-e8X", "text: Unknown figure letter: X"},
        {"Qd1-h5+", "ChessException: Improper string length"},
        {"KQd1-h5", "ChessException: Improper string length"},
        {"e2-44", "ChessException: Improper full description of move"},
        {"22-e4", "ChessException: Improper full description of move"},
        {"i2-i4", "ChessException: Improper full description of move"},
        {"e0-e4", "ChessException: Improper full description of move"},
        {"e2-e9", "ChessException: Improper full description of move"},
        {"O-O", "text: Unknown figure letter: O"},
    };
    for (const auto& c : cases) {
        // Distinct squares 7 and 9 reveal a write made before the error was found. Promotion and
        // sort key are not compared afterwards, so nothing is promised about them.
        TMove m{7, 9, 0, 5};
        EXPECT_EQ(ThrownText([&] { String2Move(m, c.text, true); }), c.thrown) << '"' << c.text << '"';
        EXPECT_EQ(m.From, 7) << c.text;
        EXPECT_EQ(m.To, 9) << c.text;
    }
    // A null text is reported just like an empty one.
    TMove m{};
    EXPECT_EQ(ThrownText([&] { String2Move(m, nullptr, true); }), "ChessException: Empty string");
}

TEST(MoveText, String2Field)
{
    EXPECT_EQ(String2Field("a1"), 0);
    EXPECT_EQ(String2Field("h8"), 63);
    EXPECT_EQ(String2Field("E4"), Sq("e4"));
    // Only the first two characters count; whatever follows them is ignored.
    EXPECT_EQ(String2Field("c7xyz"), Sq("c7"));
    // Unlike String2Move, this function skips no blanks, so " e4" is an error. The message ends
    // with the whole text passed in.
    for (const char* bad : {"", "e", "i1", "a0", "a9", "4e", " e4"})
        EXPECT_EQ(ThrownText([&] { String2Field(bad); }), std::string("text: Error in String2Field() ") + bad);
}

// The message must survive copying, and what() must return it to a handler that knows only
// std::exception.
TEST(MoveText, ChessExceptionCarriesItsMessage)
{
    const ChessException original("Illegal number of kings.");
    const ChessException copy = original;
    EXPECT_EQ(copy.Message, "Illegal number of kings.");
    try {
        throw copy;
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Illegal number of kings.");
    }
}

TEST(MoveText, SameMoveAndSortKeyOrders)
{
    // The sort key and the mark bits in the promotion byte take no part in the comparison; both
    // squares and the promotion type do.
    EXPECT_TRUE(IsSameMove(Move("e2", "e4", 0, 3), Move("e2", "e4", 0, 100)));
    EXPECT_TRUE(IsSameMove(Move("e7", "e8", FT_QUEEN | KeepMark), Move("e7", "e8", FT_QUEEN | ExceptionMark)));
    EXPECT_FALSE(IsSameMove(Move("e7", "e8", FT_QUEEN), Move("e7", "e8", FT_KNIGHT)));
    EXPECT_FALSE(IsSameMove(Move("e2", "e4"), Move("e2", "e3")));
    EXPECT_FALSE(IsSameMove(Move("e2", "e4"), Move("d2", "e4")));

    // The keys straddle 127 because the two orders differ only above it: read as signed bytes, 128
    // is -128 and 200 is -56, so both come before 0 and 127. The keys are also all different,
    // since qsort leaves the order of equal ones open.
    TMove moves[] = {Move("a2", "a3", 0, 200), Move("b2", "b3", 0, 0), Move("c2", "c3", 0, 127), Move("d2", "d3", 0, 128)};
    TMove byUnsigned[4], bySigned[4];
    std::memcpy(byUnsigned, moves, sizeof moves);
    std::memcpy(bySigned, moves, sizeof moves);
    std::qsort(byUnsigned, 4, sizeof(TMove), CompareMoveSortKeysUnsigned);
    std::qsort(bySigned, 4, sizeof(TMove), CompareMoveSortKeysSigned);
    const u8 unsignedOrder[] = {0, 127, 128, 200}, signedOrder[] = {128, 200, 0, 127};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(byUnsigned[i].SortKey, unsignedOrder[i]);
        EXPECT_EQ(bySigned[i].SortKey, signedOrder[i]);
    }
}

} // namespace
