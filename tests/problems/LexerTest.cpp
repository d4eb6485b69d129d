/*
 * Checks how the problem lexer cuts text into lexems, which comments it drops and which messages
 * it throws. GetNextLexem and GetLexem move the pointer they are given, so repeated calls walk
 * through a text: one helper does this until an empty lexem, the other until a thrown string.
 * Later tests follow the pointer itself and cover the FEN readers and the wide-text splitter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problems/ProblemLexer.h"

namespace {

std::vector<std::string> AllLexems(const char* text, bool special)
{
    std::vector<std::string> out;
    // With the second argument false the end of the text gives an empty lexem instead of an
    // exception, and that ends the loop.
    for (std::string l = GetNextLexem(text, false, special); !l.empty(); l = GetNextLexem(text, false, special))
        out.push_back(l);
    return out;
}

// The loop ends only by an exception, since the end of the text is itself an error when a lexem is
// required. A text with no other fault therefore gives "Unexpected end of file."
std::string ThrownText(const char* text, bool special = false)
{
    try {
        for (;;) GetLexem(text, true, special);
    } catch (const std::string& e) {
        return e;
    }
}

TEST(ProblemLexer, SplitsWordsCharactersAndSkipsComments)
{
    struct Case {
        const char* Text;
        bool Special;
        std::vector<std::string> Lexems;
    } cases[] = {
        {"  // comment\n12 #2", false, {"12", "#", "2"}},
        {"e2-e4 s#3 THREADS 4^2 a_b", false, {"e2", "-", "e4", "s", "#", "3", "THREADS", "4^2", "a_b"}},
        {"a /* x \n y */ b", false, {"a", "b"}},
        {"\xA0x\t\r\ny", false, {"x", "y"}},
        {"\xC4\x85x", false, {"\xC4", "\x85", "x"}},  // bytes above 0x7F are never word characters
        {"//#TAGS\r\n//#a b\n{", true, {"//#TAGS", "//#a b", "{"}},
        {"//#TAGS\n{", false, {"{"}},
        {"//@Other line\n7", true, {"7"}},
        {"//@sortindications: e2-e4\n7", true, {"//@sortindications: e2-e4", "7"}},
        {"//!VARIANTS", true, {"//!VARIANTS"}},
        {"//@other at the end", true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(AllLexems(c.Text, c.Special), c.Lexems) << c.Text;
}

TEST(ProblemLexer, CarriageReturnStaysInSpecialLineForGetLexem)
{
    const char* text = "//#TAGS\r\nx";
    // For the same line GetNextLexem drops the carriage return, as the table above shows; GetLexem
    // leaves it to its caller.
    EXPECT_EQ(GetLexem(text, true, true), "//#TAGS\r");
}

TEST(ProblemLexer, EndOfTextWithoutRequirementKeepsPosition)
{
    const char* text = "x  \n ";
    EXPECT_EQ(GetLexem(text, false, false), "x");
    const char* before = text;
    EXPECT_EQ(GetLexem(text, false, false), "");
    EXPECT_EQ(text, before);
    const char* none = nullptr;
    // A null text gives an empty lexem even though a lexem is required here.
    EXPECT_EQ(GetLexem(none, true, false), "");
}

TEST(ProblemLexer, Errors)
{
    EXPECT_EQ(ThrownText("a   "), "Unexpected end of file.");
    EXPECT_EQ(ThrownText("a /* open"), "Unexpected end of file before comment closed.");
    EXPECT_EQ(ThrownText("a // no line feed"), "Unexpected end of file before comment closed.");
    EXPECT_EQ(ThrownText("a/b"), "Unexpected lexem (slash).");
    EXPECT_EQ(ThrownText("a/"), "Unexpected lexem (slash).");
    const char* text = "}";
    try {
        GetAlphanumericLexem(text);
        FAIL();
    } catch (const std::string& e) {
        EXPECT_EQ(e, "Alphanumeric identifier expected. Found: }");
    }
}

TEST(ProblemLexer, FenHelpers)
{
    const char* text = "  8/8/K6k w - -";
    EXPECT_EQ(GetFENPlacementLexem(text), "8/8/K6k");
    EXPECT_EQ(*text, 'w');
    // Nothing but blanks follows the placement, which is an error; above, the blanks were skipped
    // up to the w.
    const char* atEnd = "8/8/K6k  ";
    EXPECT_THROW(GetFENPlacementLexem(atEnd), std::string);

    const char* word = " \t8/8/K6k w\n";
    EXPECT_EQ(GetFENWord(word), "8/8/K6k");
    EXPECT_EQ(*word, ' ');
    const char* empty = "   ";
    EXPECT_EQ(GetFENWord(empty), "");

    EXPECT_TRUE(IsClosingBracketNext(" \n\t}"));
    EXPECT_FALSE(IsClosingBracketNext(" x}"));
    // A carriage return is not skipped here (a file's CR LF line ends are read as line feeds).
    EXPECT_FALSE(IsClosingBracketNext(" \r}"));
}

TEST(ProblemLexer, SplitWideText)
{
    // The old piece must vanish. Empty pieces in front and in the middle are kept, one after the
    // last comma is not.
    std::vector<std::wstring> pieces{L"old"};
    SplitWideText(L"a,,b", pieces, L',');
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"", L"b"}));
    SplitWideText(L",a,", pieces, L',');
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"", L"a"}));
    SplitWideText(L"", pieces, L',');
    EXPECT_TRUE(pieces.empty());
}

} // namespace
