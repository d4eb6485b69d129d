// Reading the service's answers: the fields taken, their codes, and every kind of answer that must be refused.
#include <gtest/gtest.h>

#include <string>

#include "tablebase/LiChessAnswerParser.h"
#include "tablebase/LiChessClient.h"
#include "tablebase/TablebaseSettings.h"

namespace {

struct TPositionCase {
    const char* text;
    i8 result;
    u16 dtm;
    u8 dtz;
    i16 moveCount;
};

TEST(LiChessAnswerParser, PositionFieldsAndFailures)
{
    const TPositionCase cases[] = {
        {R"({"category":"win","dtm":null,"dtz":3,"moves":[]})", 1, 32768, 3, 0},
        {R"({"category":"cursed-win","dtm":101,"dtz":null,"moves":[]})", 1, 101, 255, 0},
        {R"({"category":"blessed-loss","dtm":-12,"moves":[]})", -1, 65524, 255, 0},
        {R"({"category":"draw","dtm":0,"dtz":0,"moves":[]})", 0, 0, 0, 0},
        {R"({"category":"unknown","dtm":5,"moves":[]})", -2, 5, 255, 0},
        {R"({"category":7,"dtm":5,"moves":[]})", -2, 5, 255, 0},
        // "wdl" goes before "category"; null is no value.
        {R"({"wdl":-2,"category":"win","dtm":4,"moves":[]})", -1, 4, 255, 0},
        {R"({"wdl":null,"dtm":4,"moves":[]})", -2, 4, 255, 0},
        // Without "moves" the position's fields stay and the move list is missing.
        {R"({"category":"win","dtm":9})", 1, 9, 255, -1},
        // A "moves" that is no list holds no move: the list is there and empty.
        {R"({"category":"win","dtm":9,"moves":{}})", 1, 9, 255, 0},
        {R"({"category":"win","dtm":9,"moves":null})", 1, 9, 255, 0},
        {R"({"category":"win","dtm":9,"moves":7})", 1, 9, 255, 0},
        // White space between a category's colon and its opening quote: no value.
        {R"({"category": "win","dtm":null,"moves":[]})", -2, 32768, 255, 0},
        {R"({"category":  "draw","dtm":3,"moves":[]})", -2, 3, 255, 0},
        {"{\"category\":\t\"loss\",\"dtm\":3,\"moves\":[]}", -2, 3, 255, 0},
        {R"({"category":"win" ,"dtm":null,"moves":[]})", 1, 32768, 255, 0},
        {R"({"note":"\"category\": \"x","category":"win","dtm":1,"moves":[]})", 1, 1, 255, 0},
        {R"({"wdl":1,"category": "draw","dtm":1,"moves":[]})", 1, 1, 255, 0},
        // Failed: no value key, no dtm, not JSON, not an object, empty, malformed or out-of-range numbers.
        {R"({"dtm":9,"moves":[]})", -2, 32768, 255, -1},
        {R"({"category":"win","moves":[{"uci":"e2e4","category":"loss","dtm":-3}]})", -2, 32768, 255, -1},
        {R"({"category":"win","dtm":9,"moves":[)", -2, 32768, 255, -1},
        {R"([1,2,3])", -2, 32768, 255, -1},
        {"", -2, 32768, 255, -1},
        {"No internet connection", -2, 32768, 255, -1},
        // The answer of a request during which an error was thrown.
        {kExceptionAnswer, -2, 32768, 255, -1},
        // A distance beyond +-32767 is refused: its low 16 bits could read as no distance or another one.
        {R"({"category":"win","dtm":70000,"moves":[]})", -2, 32768, 255, -1},
        {R"({"category":"win","dtm":-32768,"moves":[]})", -2, 32768, 255, -1},
        {R"({"category":"win","dtm":98304,"moves":[]})", -2, 32768, 255, -1},
        // A number is the leading integer of its value's text: a number with a fraction or an exponent by the
        // digits before them, 0 for a value that begins with no digit (a string, a truth value, an array); the
        // dtz then by its low 16 bits. A "wdl" without digits is a draw.
        {R"({"category":"win","dtm":1e5,"moves":[]})", 1, 1, 255, 0},
        {R"({"category":"win","dtm":"40000","moves":[]})", 1, 0, 255, 0},
        {R"({"wdl":"2","dtm":1,"moves":[]})", 0, 1, 255, 0},
        {R"({"wdl":2.5,"dtm":1,"moves":[]})", 1, 1, 255, 0},
        {R"({"wdl":-0.5,"dtm":1,"moves":[]})", 0, 1, 255, 0},
        {R"({"wdl":-1e9,"dtm":1,"moves":[]})", -1, 1, 255, 0},
        {R"({"wdl":true,"dtm":1,"moves":[]})", 0, 1, 255, 0},
        {R"({"category":"win","dtm":3.5,"moves":[]})", 1, 3, 255, 0},
        {R"({"category":"win","dtm":-12.9,"moves":[]})", 1, 65524, 255, 0},
        {R"({"category":"win","dtm":3.5e1,"moves":[]})", 1, 3, 255, 0},
        {R"({"category":"win","dtm":32767.9,"moves":[]})", 1, 32767, 255, 0},
        {R"({"category":"win","dtm":"12","moves":[]})", 1, 0, 255, 0},
        {R"({"category":"win","dtm":" -7 plies","moves":[]})", 1, 0, 255, 0},
        {R"({"category":"win","dtm":"+5","moves":[]})", 1, 0, 255, 0},
        {R"({"category":"win","dtm":"x","moves":[]})", 1, 0, 255, 0},
        {R"({"category":"win","dtm":true,"moves":[]})", 1, 0, 255, 0},
        {R"({"category":"win","dtm":[4],"moves":[]})", 1, 0, 255, 0},
        {R"({"category":"win","dtm":1,"dtz":"x","moves":[]})", 1, 1, 0, 0},
        {R"({"category":"win","dtm":1,"dtz":"-3","moves":[]})", 1, 1, 0, 0},
        {R"({"category":"win","dtm":1,"dtz":-3.9,"moves":[]})", 1, 1, 3, 0},
        {R"({"category":"win","dtm":1,"dtz":2.7,"moves":[]})", 1, 1, 2, 0},
        {R"({"category":"win","dtm":1,"dtz":65539,"moves":[]})", 1, 1, 3, 0},
        {R"({"category":"win","dtm":1,"dtz":"65539","moves":[]})", 1, 1, 0, 0},
        {R"({"category":"win","dtm":1,"dtz":65539.5,"moves":[]})", 1, 1, 3, 0},
        {R"({"category":"win","dtm":1,"dtz":65535,"moves":[]})", 1, 1, 1, 0},
        {R"({"category":"win","dtm":1,"dtz":18446744073709551615,"moves":[]})", 1, 1, 1, 0},
        {R"({"category":"win","dtm":1,"dtz":"99999999999999999999999","moves":[]})", 1, 1, 0, 0},
        {R"({"category":"win","dtm":1,"dtz":99999999999999999999999.5,"moves":[]})", 1, 1, 1, 0},
        {R"({"category":"win","dtm":1,"dtz":1e300,"moves":[]})", 1, 1, 1, 0},
    };
    for (const TPositionCase& c : cases) {
        const TLiChessResult r = ParseLiChessAnswer(c.text);
        EXPECT_EQ(r.Result, c.result) << c.text;
        EXPECT_EQ(r.Dtm, c.dtm) << c.text;
        EXPECT_EQ(r.Dtz, c.dtz) << c.text;
        EXPECT_EQ(r.MoveCount, c.moveCount) << c.text;
        EXPECT_EQ(r.Moves.size(), c.moveCount > 0 ? (size_t)c.moveCount : 0u) << c.text;
    }
}

TEST(LiChessAnswerParser, SmallNumbersAndCategories)
{
    // The low 16 bits of the number, taken as signed, then the byte.
    const std::pair<long long, u8> numbers[] = {{0, 0},       {254, 254},     {255, 254},  {300, 254},
                                                {-3, 3},      {-255, 255},    {-256, 255}, {-300, 255},
                                                {100000, 255}, {65539, 3},    {65535, 1},  {-65536, 0},
                                                {32767, 254}, {32768, 255},   {-65533, 3}};
    for (const auto& [value, expected] : numbers) EXPECT_EQ(ParseLiChessSmallNumber(value), expected) << value;
    EXPECT_EQ(ParseLiChessCategory("win"), 1);
    EXPECT_EQ(ParseLiChessCategory("cursed-win"), 1);
    EXPECT_EQ(ParseLiChessCategory("loss"), -1);
    EXPECT_EQ(ParseLiChessCategory("blessed-loss"), -1);
    EXPECT_EQ(ParseLiChessCategory("draw"), 0);
    EXPECT_EQ(ParseLiChessCategory("maybe-win"), -2);
    EXPECT_EQ(ParseLiChessCategory("win "), -2);
}

TEST(LiChessAnswerParser, Moves)
{
    const TLiChessResult r = ParseLiChessAnswer(
        R"({"category":"win","dtm":5,"dtz":2,"moves":[
              {"uci":"e7e8q","category":"loss","dtm":-4,"dtz":-1},
              {"uci":"a1h8","wdl":0,"category":"loss","dtm":null},
              {"uci":"B2B1n","category":"win","dtm":7,"dtz":300},
              {"uci":"h7h8r","category":"draw","dtm":"-4","dtz":3.9}]})");
    ASSERT_EQ(r.MoveCount, 4);
    EXPECT_EQ(r.Moves[0].From, 52);
    EXPECT_EQ(r.Moves[0].To, 60);
    EXPECT_EQ(r.Moves[0].Promotion, 12);
    EXPECT_EQ(r.Moves[0].Category, -1);
    EXPECT_EQ(r.Moves[0].GetDtm(), 65532);
    EXPECT_EQ(r.Moves[0].Dtz, 1);
    EXPECT_EQ(r.Moves[1].From, 0);
    EXPECT_EQ(r.Moves[1].To, 63);
    EXPECT_EQ(r.Moves[1].Category, 0);  // its own "wdl" before its "category"
    EXPECT_EQ(r.Moves[1].GetDtm(), 32768);
    EXPECT_EQ(r.Moves[1].Dtz, 255);
    EXPECT_EQ(r.Moves[2].From, 9);
    EXPECT_EQ(r.Moves[2].Promotion, 16);
    EXPECT_EQ(r.Moves[2].Dtz, 254);
    // A move's numbers are read like the position's.
    EXPECT_EQ(r.Moves[3].From, 55);
    EXPECT_EQ(r.Moves[3].To, 63);
    EXPECT_EQ(r.Moves[3].Promotion, 8);
    EXPECT_EQ(r.Moves[3].GetDtm(), 0) << "a string begins with no digit";
    EXPECT_EQ(r.Moves[3].Dtz, 3);
    EXPECT_TRUE(IsAcceptableLiChessAnswer(r));
}

TEST(LiChessAnswerParser, MoveCategoryAfterABlankIsNoValue)
{
    const TLiChessResult r = ParseLiChessAnswer(
        R"({"category":"win","dtm":5,"moves":[{"uci":"e2e4","category": "loss","dtm":-4},
                                               {"uci":"e2e3","category":"loss","dtm":-6}]})");
    ASSERT_EQ(r.MoveCount, 2);
    EXPECT_EQ(r.Result, 1);
    EXPECT_EQ(r.Moves[0].Category, -2);
    EXPECT_EQ(r.Moves[1].Category, -1);
}

// A move text whose squares are no squares fails the whole request, the position's fields included, even when
// the moves before it were read.
TEST(LiChessAnswerParser, BadSquareFailsTheWholeAnswer)
{
    const char* moves[] = {
        R"({"uci":"e7e9","category":"loss","dtm":1})",
        R"({"uci":"i7e8","category":"loss","dtm":1})",
        R"({"uci":"e0e8","category":"loss","dtm":1})",
        R"({"uci":"e7x8q","category":"loss","dtm":1})",
        R"({"uci":"a2a3","category":"loss","dtm":-4},{"uci":"e7e9","category":"loss","dtm":1})",
    };
    for (const char* move : moves) {
        const std::string text = std::string(R"({"category":"win","dtm":5,"dtz":2,"moves":[)") + move + "]}";
        const TLiChessResult r = ParseLiChessAnswer(text);
        EXPECT_EQ(r.Result, -2) << move;
        EXPECT_EQ(r.Dtm, 32768) << move;
        EXPECT_EQ(r.Dtz, 255) << move;
        EXPECT_EQ(r.MoveCount, -1) << move;
        EXPECT_TRUE(r.Moves.empty()) << move;
        EXPECT_FALSE(IsAcceptableLiChessAnswer(r)) << move;
    }
}

TEST(LiChessAnswerParser, BadMovesMakeTheListIncomplete)
{
    const char* moves[] = {
        R"({"uci":"e7e8k","category":"loss","dtm":1})",   // no such promotion
        R"({"uci":"e7","category":"loss","dtm":1})",      // cut short
        R"({"uci":"e7e8","category":"loss"})",            // no dtm in its own object
        R"({"uci":"e7e8","dtm":1})",                      // no category
        R"({"uci":12,"category":"loss","dtm":1})",
    };
    for (const char* move : moves) {
        // A later move that has the missing key does not lend it to this one.
        const std::string text = std::string(R"({"category":"win","dtm":5,"moves":[)") + move +
                                 R"(,{"uci":"a2a3","category":"loss","dtm":-4}]})";
        const TLiChessResult r = ParseLiChessAnswer(text);
        EXPECT_EQ(r.MoveCount, -1) << move;
        EXPECT_EQ(r.Result, 1) << move;
        EXPECT_FALSE(IsAcceptableLiChessAnswer(r)) << move;
    }
}

// An entry that holds no move text is no move record: it is left out, and the moves around it stand.
TEST(LiChessAnswerParser, EntriesWithoutAMoveTextAreNotCounted)
{
    const char* entries[] = {
        R"("e7e8")",
        R"({"category":"loss","dtm":1})",
        R"(17)",
    };
    for (const char* entry : entries) {
        const std::string text = std::string(R"({"category":"win","dtm":5,"moves":[{"uci":"e2e4","category":"loss","dtm":-4},)") +
                                 entry + R"(,{"uci":"a2a3","category":"loss","dtm":-6}]})";
        const TLiChessResult r = ParseLiChessAnswer(text);
        ASSERT_EQ(r.MoveCount, 2) << entry;
        EXPECT_EQ(r.Moves[0].To, 28) << entry;
        EXPECT_EQ(r.Moves[1].To, 16) << entry;
        EXPECT_TRUE(IsAcceptableLiChessAnswer(r)) << entry;
    }
}

// A move is read from the first five characters of its text: what follows the promotion letter is not read.
TEST(LiChessAnswerParser, MoveTextBeyondItsFifthCharacterIsNotRead)
{
    const TLiChessResult r = ParseLiChessAnswer(R"({"category":"win","dtm":5,"moves":[{"uci":"e7e8qq","category":"loss","dtm":1}]})");
    ASSERT_EQ(r.MoveCount, 1);
    EXPECT_EQ(r.Moves[0].From, 52);
    EXPECT_EQ(r.Moves[0].To, 60);
    EXPECT_EQ(r.Moves[0].Promotion, 12);
}

TEST(LiChessAnswerParser, OversizedAndDeepAnswersAreRefused)
{
    std::string many = R"({"category":"draw","dtm":null,"moves":[)";
    for (int i = 0; i < 256; ++i) many += std::string(i ? "," : "") + R"({"uci":"a1a2","category":"draw","dtm":null})";
    many += "]}";
    EXPECT_EQ(ParseLiChessAnswer(many).MoveCount, -1);
    EXPECT_EQ(ParseLiChessAnswer(std::string(100000, '[') + std::string(100000, ']')).MoveCount, -1);
    EXPECT_EQ(ParseLiChessAnswer(R"({"category":"win","dtm":1,"moves":[[[[[[[[[[1]]]]]]]]]]})").MoveCount, -1);
}

TEST(LiChessAnswerParser, AcceptanceRules)
{
    TLiChessResult answer = ParseLiChessAnswer(R"({"category":"unknown","dtm":null,"moves":[]})");
    EXPECT_FALSE(IsAcceptableLiChessAnswer(answer));  // nothing usable
    answer = ParseLiChessAnswer(R"({"category":"draw","dtm":null,"moves":[{"uci":"a1a1","category":"draw","dtm":0}]})");
    EXPECT_FALSE(IsAcceptableLiChessAnswer(answer));  // from equals to
    answer = ParseLiChessAnswer(R"({"category":"draw","dtm":null,"moves":[]})");
    EXPECT_TRUE(IsAcceptableLiChessAnswer(answer));
}

// The host of the options file is asked in plain HTTP on port 80; only a host name makes a target the connection
// takes.
TEST(TablebaseSettings, ServiceOfAHost)
{
    const THttpTarget target = TablebaseServiceOfHost("tablebase.lichess.ovh");
    EXPECT_EQ(target.Scheme, "http");
    EXPECT_EQ(target.Host, "tablebase.lichess.ovh");
    EXPECT_EQ(target.Port, 80);
    EXPECT_TRUE(IsValidHttpTarget(target));
    EXPECT_TRUE(IsValidHttpTarget(TablebaseServiceOfHost("127.0.0.1")));
    for (const char* bad : {"http://host", "host:8443", "ho st", "user@host", "host/path?x", ""})
        EXPECT_FALSE(IsValidHttpTarget(TablebaseServiceOfHost(bad))) << bad;
}

}  // namespace
