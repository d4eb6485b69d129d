/*
 * Checks how variant lines and tag lines are read from problem text and written back. Line parses
 * one variant, and the tests pass its result to the formatter, compare it with the source text or
 * parse the output again. The formatter serves both the stored form, with comments in square
 * brackets, and a shown form with move numbers and round brackets. The name of the main variant
 * depends on the global LanguageId, and tags that are read can join a shared list of known tags.
 */
#include <gtest/gtest.h>

#include "platform/TextUtils.h"
#include "core/ChessException.h"
#include "problems/ProblemContext.h"
#include "problems/Tags.h"
#include "problems/Variants.h"
#include "tests/support/GlobalGuard.h"

namespace {

TVariant Line(const std::wstring& text, bool localise = false)
{
    TVariant v;
    ParseVariantLine(v, text, localise);
    return v;
}

TEST(Variants, ReadsNamesMovesAndComments)
{
    const TVariant v = Line(L"{Main variant} Qd1-h5 g7-g6[forced] Qh5:f7");
    EXPECT_EQ(v.Name, L"Main variant");
    ASSERT_EQ(v.Moves.size(), 3u);
    EXPECT_EQ(v.Moves[0].Move.From, 3);
    EXPECT_EQ(v.Moves[0].Move.To, 39);
    EXPECT_EQ(v.Moves[0].Text, "Qd1-h5");
    EXPECT_EQ(v.Moves[1].Comment, L"forced");
    EXPECT_EQ(v.Moves[2].Text, "Qh5:f7");

    EXPECT_EQ(Line(L"e2-e4 e7-e5").Name, L"");
    EXPECT_EQ(Line(L"{x} e2-e4[good move] 0-0").Moves[0].Comment, L"good move");
    // The same "0-0" starts from e8 (7 * 8 + 4 = 60) because it is the second move of the line.
    EXPECT_EQ(Line(L"{x} e2-e4 0-0").Moves[1].Move.From, 60);  // Black's castling
    EXPECT_TRUE(Line(L"{empty}").Moves.empty());
}

TEST(Variants, ErrorsOfBadLines)
{
    try {
        // A comment has to follow its move directly; the blank before the bracket makes the line
        // fail instead of losing the comment.
        Line(L"{x} e2-e4 [good]");
        FAIL();
    } catch (const std::string& e) {
        EXPECT_EQ(e, "Unknown figure letter: d");
    }
    // Bad lines end in two exception types, so a caller that catches only std::string misses this
    // one.
    EXPECT_THROW(Line(L"{x} e2e4"), ChessException);
    EXPECT_THROW(Line(L"} x {"), std::string);
}

TEST(Variants, LocalisesTheMainVariantName)
{
    const TGlobalGuard language(LanguageId);
    const std::wstring polish = std::wstring(L"{") + MainVariantNames[0] + L"} e2-e4";
    LanguageId = 1;
    EXPECT_EQ(Line(polish, true).Name, L"Main variant");
    LanguageId = 2;
    EXPECT_EQ(Line(polish, true).Name, MainVariantNames[2]);
    // A language without a name of its own falls back to the English one.
    LanguageId = 7;
    EXPECT_EQ(Line(polish, true).Name, L"Main variant");
    EXPECT_EQ(Line(polish, false).Name, MainVariantNames[0]);
    LanguageId = 1;

    TVariantMap map;
    TVariant v = Line(polish);
    map[v.Name] = v;
    map[L"other"] = Line(L"{other} d2-d4");
    // The map key and the Name inside the variant must change together. The size of 2 shows that
    // the old key is gone and the other variant is kept.
    RenameMainVariantForLanguage(map, 2);
    ASSERT_EQ(map.count(MainVariantNames[2]), 1u);
    EXPECT_EQ(map[MainVariantNames[2]].Name, MainVariantNames[2]);
    EXPECT_EQ(map.size(), 2u);
}

TEST(Variants, FormatsTexts)
{
    const std::wstring line = L"{Main variant} Qd1-h5 g7-g6[forced] Qh5:f7";
    const TVariant v = Line(line);
    EXPECT_EQ(FormatVariantText(v, true, 1, false, nullptr, nullptr, nullptr, false), line);
    // With -1 the name is left out; 0 and 1 write it. With numbers on, a comment after White's
    // move makes Black's reply repeat the number, as in "1. ...e7-e5" below.
    EXPECT_EQ(FormatVariantText(v, true, -1, true, nullptr, nullptr, nullptr, false), L"1.Qd1-h5 g7-g6(forced) 2.Qh5:f7");
    EXPECT_EQ(FormatVariantText(Line(L"{u} e2-e4[x] e7-e5 g1-f3"), true, -1, true, nullptr, nullptr, nullptr, false),
              L"1.e2-e4(x) 1. ...e7-e5 2.g1-f3");
    EXPECT_EQ(FormatVariantText(Line(L"{u} e2-e4 e7-e5 g1-f3"), false, -1, true, nullptr, nullptr, nullptr, false),
              L"1.e2-e4 e7-e5 2.g1-f3");
    const TVariant ukrainian = Line(std::wstring(L"{") + MainVariantNames[2] + L"} e2-e4");
    // Here the main variant's name is written in English whatever language it was held in.
    EXPECT_EQ(FormatVariantText(ukrainian, true, 1, false, nullptr, nullptr, nullptr, false), L"{Main variant} e2-e4");
    EXPECT_EQ(FormatVariantText(Line(L"{only a name}"), true, 0, false, nullptr, nullptr, nullptr, false), L"{only a name}");

    const TVariant compare = Line(L"{a} e2-e4 e7-e5");
    const TVariant longer = Line(L"{b} e2-e4 e7-e6 g1-f3");
    // Leading moves shared with the variant compared are skipped: e2-e4 is common, so the text
    // starts at Black's first move. Either pointer has this effect, and null means no comparison.
    EXPECT_EQ(FormatVariantText(longer, true, -1, true, &compare, nullptr, nullptr, false), L"1. ...e7-e6 2.g1-f3");
    EXPECT_EQ(FormatVariantText(longer, true, -1, true, nullptr, &compare, nullptr, false), L"1. ...e7-e6 2.g1-f3");
    const TVariant shorter = Line(L"{c} e2-e4");
    EXPECT_EQ(FormatVariantText(Line(L"{d} e2-e4 e7-e5"), true, -1, true, &shorter, nullptr, nullptr, false),
              L"1. ...e7-e5");
}

TEST(Variants, WrittenCommentsAndNamesReadBackAsOneItem)
{
    TVariant v = Line(L"{n} e2-e4 e7-e5");
    // These values are set after parsing, since the brackets and the line feed would end an item
    // early in a line. The writer replaces "}" and "]" with ")" and the line feed with a blank;
    // "{" inside a name may stay.
    v.Name = L"a}b{c";
    v.Moves[0].Comment = L"odd ] comment\nsecond line";
    const std::wstring text = FormatVariantText(v, true, 0, false, nullptr, nullptr, nullptr, false);
    const TVariant back = Line(text);
    ASSERT_EQ(back.Moves.size(), 2u);
    EXPECT_EQ(back.Moves[0].Comment, L"odd ) comment second line");
    EXPECT_EQ(back.Name, L"a)b{c");
    // The shown text (with move numbers, as on the status line) keeps the name as the user wrote it.
    EXPECT_EQ(FormatVariantText(v, false, 0, true, nullptr, nullptr, nullptr, false), L"{a}b{c} 1.e2-e4 1. ...e7-e5");

    TVariantMap map;
    // No variants means no text at all, not an empty pair of marks.
    EXPECT_EQ(FormatVariantsBlock(map, 0), L"");
    map[L"n"] = Line(L"{n} e2-e4[c]");
    EXPECT_EQ(FormatVariantsBlock(map, 0), L"//!VARIANTS\n//!{n} e2-e4[c]\n//!ENDVARIANTS\n");
}

TEST(Tags, BlockAndKnownTags)
{
    TProblemContext problem;
    EXPECT_EQ(FormatTagsBlock(problem), L"");
    // The tags are a sorted set, so they are written as a, b whatever order they were given in.
    problem.Tags = {L"b", L"a"};
    EXPECT_EQ(FormatTagsBlock(problem), L"//#TAGS\n//#a\n//#b\n");

    const char* text = "//#one\n//#one\n//#\n{";
    std::set<std::wstring> tags;
    // Reading stops at the first line that is not a tag and returns the text from there. The
    // repeated tag is stored once, and a bare "//#" counts as an empty tag.
    EXPECT_EQ(ReadTagLines(text, tags, true), "{");
    EXPECT_EQ(tags, (std::set<std::wstring>{L"one", L""}));
    EXPECT_EQ(GetKnownTags().count(L"one"), 1u);
}

} // namespace
