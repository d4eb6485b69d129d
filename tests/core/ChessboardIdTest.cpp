/*
 * Checks the packing of a board into a bit string and its spelling as text. FromChessboard turns
 * squares into bits, ToAlphanum6 cuts them into six-bit characters, and FromAlphanum6 and
 * ToChessboard undo the two steps. An empty square costs one 0 bit and a figure five bits, a 1 and
 * a four-bit index, so an id has 64 + 4 * figures bits. File names are built from the text, so the
 * expected strings also pin down names on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ChessboardId.h"
#include "tests/support/TestBoards.h"

namespace {

#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

// Only a thrown std::string is turned into text; another exception type escapes and fails the
// test.
std::string ThrownText(const TChessboardId& id, u8* fields)
{
    try {
        id.ToChessboard(fields);
    } catch (const std::string& s) {
        return s;
    }
    return "nothing";
}

// Id texts worked out by hand from the bit layout: files written earlier are only found again
// while these stay the same.
TEST(ChessboardId, KnownTexts)
{
    // caseMark holds one bit per letter of the text, 1 for upper case, five letters to a
    // character, first letter lowest. In the last row g w g F t gives 8, e U s e f gives 2 and c U
    // gives 2, hence "822". Texts that differ only in case thus get different file names even
    // where case is ignored.
    const struct { const char* placement; int bits; const char* text; const char* caseMark; } cases[] = {
        {"8/8/8/8/8/8/8/8", 64, "00000000000", ""},
        {"8/8/8/8/8/8/8/K7", 68, "100000000000", ""},
        {"8/8/8/8/8/8/8/n7", 68, "n00000000000", "0"},
        {"4k3/8/8/8/8/8/8/K7", 72, "1000000000M0", "1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 192, "Jqc5yRmFkaBiF00000MVseDPVYKPRouv", "hieu70"},
        {"r3k2r/1p3ppp/8/3Qn3/8/8/6PP/4K2R", 116, "gw6gF0008t10eUsefcU1", "822"},
    };
    for (const auto& c : cases) {
        const TChessboard board = BoardFromPlacement(c.placement);
        TChessboardId id;
        id.FromChessboard(board.Fields);
        EXPECT_EQ(id.BitCount, c.bits) << c.placement;
        EXPECT_EQ(ToAlphanum6(id), c.text) << c.placement;
        const std::string stem = std::string(c.text) + "." + c.caseMark;
        EXPECT_EQ(id.GetSolvedProblemFileName(), "." + kSep + "SolvedProblemsDB" + kSep + stem + ".cspdb");
        EXPECT_EQ(id.GetSolvedProblemAuxFileName(), "." + kSep + "SolvedProblemsDB" + kSep + stem + ".cpdb");
        EXPECT_EQ(id.GetLiChessCacheFileName(), "." + kSep + "SavedTmpSyzygyData" + kSep + stem + ".lichess");
    }
}

TEST(ChessboardId, BitsOfSingleFigures)
{
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/K7");
    TChessboardId id;
    id.FromChessboard(board.Fields);
    EXPECT_EQ(id.Bits[0], 0x01);  // 1 then index 0
    for (int i = 1; i < 40; ++i) EXPECT_EQ(id.Bits[i], 0) << i;

    board = BoardFromPlacement("8/8/8/8/8/8/8/n7");
    id.FromChessboard(board.Fields);
    // Index bits go in lowest first: after the leading 1 come 1, 1, 0, 1, which is 1 + 2 + 8 = 11,
    // and the last 0 is the empty b1. Read as one group this is 23, the 'n' in the table above.
    const bool expected[] = {1, 1, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(id.GetBit(i), expected[i]) << i;
}

TEST(ChessboardId, RoundTrips)
{
    const char* placements[] = {
        "8/8/8/8/8/8/8/8",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "r3k2r/1p3ppp/8/3Qn3/8/8/6PP/4K2R",
        "7k/8/8/8/8/8/8/7K",
        "KkPpQqRr/BbNnKkPp/QqRrBbNn/KkPpQqRr/BbNnKkPp/QqRrBbNn/KkPpQqRr/BbNnKkP1",  // 63 figures
    };
    for (const char* placement : placements) {
        const TChessboard board = BoardFromPlacement(placement);
        TChessboardId id, back;
        id.FromChessboard(board.Fields);
        const std::string text = ToAlphanum6(id);
        ASSERT_TRUE(FromAlphanum6(back, text.c_str())) << placement;
        // The text carries whole groups only, so the count is rounded up: the empty board's 64
        // bits come back as 66, and ToChessboard has to accept the surplus.
        EXPECT_EQ(back.BitCount, (int)text.size() * 6);
        u8 fields[64];
        // The filler shows up in the comparison if ToChessboard skips a square, empty ones
        // included.
        std::memset(fields, 0xEE, sizeof fields);
        back.ToChessboard(fields);
        EXPECT_EQ(std::memcmp(fields, board.Fields, 64), 0) << placement;
    }
}

TEST(ChessboardId, FullBoardStaysInsideTheId)
{
    // 64 figures fill all 320 bits; the text's last group runs past them and reads zeros.
    const TChessboard board = BoardFromPlacement("KkPpQqRr/BbNnKkPp/QqRrBbNn/KkPpQqRr/BbNnKkPp/QqRrBbNn/KkPpQqRr/BbNnKkPp");
    TChessboardId id;
    id.FromChessboard(board.Fields);
    EXPECT_EQ(id.BitCount, 320);
    const std::string text = ToAlphanum6(id);
    EXPECT_EQ(text.size(), 54u);
    TChessboardId back;
    EXPECT_FALSE(FromAlphanum6(back, text.c_str()));  // 324 bits do not fit
    u8 fields[64];
    id.ToChessboard(fields);
    EXPECT_EQ(std::memcmp(fields, board.Fields, 64), 0);
    EXPECT_THROW(id.AppendBit(false), std::string);
}

TEST(ChessboardId, FromAlphanum6Limits)
{
    TChessboardId id;
    EXPECT_TRUE(FromAlphanum6(id, std::string(53, 'z').c_str()));
    EXPECT_EQ(id.BitCount, 318);
    EXPECT_FALSE(FromAlphanum6(id, std::string(54, 'z').c_str()));
    EXPECT_TRUE(FromAlphanum6(id, "()09azAZ"));
    EXPECT_EQ(id.BitCount, 48);
    EXPECT_TRUE(FromAlphanum6(id, ""));
    EXPECT_EQ(id.BitCount, 0);
    for (const char* bad : {"000 000", "00-00", "abc\xe9", "a_b", "."}) EXPECT_FALSE(FromAlphanum6(id, bad)) << bad;
    // A refused text does not clear the id, so callers must check the result before using it.
    EXPECT_FALSE(FromAlphanum6(id, "zz*"));
    EXPECT_EQ(id.BitCount, 12);  // what was decoded before the bad character
    EXPECT_FALSE(FromAlphanum6(id, nullptr));
}

TEST(ChessboardId, BadIdsLeaveTheBoardAlone)
{
    u8 fields[64];
    std::memset(fields, WROOK, sizeof fields);
    TChessboardId id;
    ASSERT_TRUE(FromAlphanum6(id, "0000000000"));  // 60 bits: squares end before h5
    EXPECT_EQ(ThrownText(id, fields), "Wrong chessboard id");
    // 'p' is 25, bits 1 0 0 1 1: a figure with index 4 + 8 = 12, one past the black knight's 11.
    ASSERT_TRUE(FromAlphanum6(id, "p0000000000"));  // a1 holds index 12
    EXPECT_EQ(ThrownText(id, fields), "Unknown figure short code");
    // Sixty squares of the first id were readable, yet none was written: a failed decode must not
    // leave a half-changed board.
    for (u8 f : fields) EXPECT_EQ(f, WROOK);

    TChessboard board = BoardFromPlacement("4k3/8/8/8/8/8/8/4K3");
    for (u8 code : {(u8)0xA2, (u8)0x43, (u8)0x02, (u8)0xC1}) {
        board.Fields[Sq("d4")] = code;
        try {
            id.FromChessboard(board.Fields);
            ADD_FAILURE() << "no exception for code " << int(code);
        } catch (const std::string& s) {
            EXPECT_EQ(s, "Unknown figure code");
        }
    }
}

} // namespace
