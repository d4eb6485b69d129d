/*
 * Checks the text form of sort hints in both directions, for single hints and for whole lists kept
 * in a map. Refused text is reported by a thrown std::string, which ErrorOf turns into a value
 * that can be compared. Parsing and writing are tied together by round trips: what is written must
 * parse to an equal record or map. The messages depend on the global LanguageId, so the test that
 * compares them sets it first.
 */
#include <gtest/gtest.h>

#include "platform/TextUtils.h"
#include "problems/SortIndications.h"
#include "tests/support/GlobalGuard.h"

namespace {

SortIndication Parse(const char* text)
{
    SortIndication s;
    ParseSortIndication(s, text);
    return s;
}

std::string ErrorOf(const char* text)
{
    // Only a std::string is caught; an exception of another type leaves the helper and fails the
    // calling test.
    try {
        Parse(text);
    } catch (const std::string& e) {
        return e;
    }
    return "(no error)";
}

TEST(SortIndications, ParsesEveryField)
{
    // Squares count from a1 = 0 along the ranks, so f3 is 2 * 8 + 5 = 21. In From, To and Capture
    // 255 marks what the text leaves open, while a missing figure, promotion or number is 0.
    // Capture is 1 for ":", 0 for ">" and 255 for "-".
    struct Case {
        const char* Text;
        u8 Figure, From, To, Capture, Check, Promotion;
        i16 Number;
        u8 Negated;
    } cases[] = {
        {"2.Ng1-f3+", WKNIGHT, 6, 21, 255, 1, 0, 2, 0},
        {"~Qh5", WQUEEN, 255, 39, 255, 0, 0, 0, 1},
        {":e4", 0, 255, 28, 1, 0, 0, 0, 0},
        {"1.0-0", 0, 4, 6, 0, 0, 0, 1, 0},
        {"0-0-0+", 0, 4, 2, 0, 1, 0, 0, 0},
        {"Ne4", WKNIGHT, 255, 28, 255, 0, 0, 0, 0},
        {"3.e7-e8Q", 0, 52, 60, 255, 0, FT_QUEEN, 3, 0},
        {"3.e7:e8N++", 0, 52, 60, 1, 2, FT_KNIGHT, 3, 0},
        {"e2>e4", 0, 12, 28, 0, 0, 0, 0, 0},
        {" Pe4 ", WPAWN, 255, 28, 255, 0, 0, 0, 0},
        {"Hd1-d8", WQUEEN, 3, 59, 255, 0, 0, 0, 0},
        {"12.e2-e4", 0, 12, 28, 255, 0, 0, 12, 0},
        {"Ke1>g1", WKING, 4, 6, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SortIndication s = Parse(c.Text);
        EXPECT_EQ(s.Figure, c.Figure) << c.Text;
        EXPECT_EQ(s.From, c.From) << c.Text;
        EXPECT_EQ(s.To, c.To) << c.Text;
        EXPECT_EQ(s.Capture, c.Capture) << c.Text;
        EXPECT_EQ(s.Check, c.Check) << c.Text;
        EXPECT_EQ(s.Promotion, c.Promotion) << c.Text;
        EXPECT_EQ(s.MoveNumber, c.Number) << c.Text;
        EXPECT_EQ(s.Negated, c.Negated) << c.Text;
    }
}

TEST(SortIndications, FormatsAndReadsBack)
{
    // The written form may differ from the one read: castling is stored as e1 to g1 with Capture
    // 0, so it comes out with ">", and text after the promotion letter is dropped. 32767 is the
    // largest number an i16 holds.
    struct Case {
        const char* Text;
        const char* Written;
    } cases[] = {
        {"~2.Ng1-f3+", "~2.Ng1-f3+"}, {":e4", ":e4"},     {"1.0-0", "1.e1>g1"},        {"Pe4", "pe4"},
        {"Ne4", "Ne4"},               {"3.e7:e8N++", "3.e7:e8N++"}, {"e2>e4", "e2>e4"}, {"e7-e8Kxyz", "e7-e8K"},
        {"~32767.e4", "~32767.e4"},
    };
    for (const Case& c : cases) {
        const SortIndication s = Parse(c.Text);
        EXPECT_EQ(FormatSortIndication(s), c.Written) << c.Text;
        // Every hint the parser accepts is written so that it reads back to the same record.
        EXPECT_EQ(Parse(FormatSortIndication(s).c_str()), s) << c.Text;
    }
}

TEST(SortIndications, Errors)
{
    const TGlobalGuard language(LanguageId);
    LanguageId = 1;
    EXPECT_EQ(ErrorOf(""), "Invalid description of SortIndication");
    EXPECT_EQ(ErrorOf("0-0x"), "Invalid description of SortIndication: 0-0x");
    EXPECT_EQ(ErrorOf(" 5. "), "Invalid description of SortIndication:  5. ");
    EXPECT_EQ(ErrorOf("e2e4"), "Unknown figure letter: e");
    EXPECT_EQ(ErrorOf("Xe4"), "Unknown figure letter: X");
    // Squares off the board and pawn promotions would not read back from the written text: refused. A file
    // letter is a lower-case one: upper case names no square (its sum would land elsewhere, E5 on e1).
    for (const char* offBoard : {"e9-e4", "e2-e9", "e2-i4", "e2-aQ", "e2-e0", "e7-e8P", "e7-e8p+", "99999.e4",
                                 "12.E2-E4", "e2-E4", "E5-e6", "i1-a3", "Ni1"})
        EXPECT_EQ(ErrorOf(offBoard), std::string("Invalid description of SortIndication: ") + offBoard) << offBoard;
    LanguageId = 0;
    EXPECT_EQ(ErrorOf("0-0x"), "Niepoprawny opis SortIndication: 0-0x");
    LanguageId = 1;
}

TEST(SortIndications, ListsKeepOrderAndSurviveFailures)
{
    TSortIndicationMap a, b;
    ParseSortIndications(a, "e2-e4; e7-e5; 2.Ng1-f3");
    ParseSortIndications(b, " e2-e4, e7-e5 , 2.Ng1-f3 ");
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 2u);
    // Both hints without a move number share key 0, in the order of the text; 52 is e7 (6 * 8 +
    // 4).
    EXPECT_EQ(a[0].size(), 2u);
    EXPECT_EQ(a[0][1].From, 52);
    EXPECT_EQ(WriteSortIndications(a), "e2-e4; e7-e5; 2.Ng1-f3");

    TSortIndicationMap round;
    ParseSortIndications(round, WriteSortIndications(a));
    EXPECT_EQ(round, a);

    const TSortIndicationMap before = a;
    // A trailing separator, a blank item and a mix of "," and ";" are refused. In the last text
    // the first hint is valid, yet it must not reach the map when the second one fails.
    const char* failing[] = {"e2-e4;", "e2-e4, e7-e5; d2-d4", "e2-e4; ;e7-e5", "e2-e4; Xe4"};
    for (const char* text : failing) {
        EXPECT_THROW(ParseSortIndications(a, text), std::string) << text;
        EXPECT_EQ(a, before) << text;
    }
    // Blank text is a valid empty list and clears the map, whereas an empty single hint is an
    // error.
    ParseSortIndications(a, "   ");
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(WriteSortIndications(a), "");
}

} // namespace
