/*
 * Pins down the exact results of the text, file and language helpers, mostly as tables of input
 * and expected output walked by one loop. The checks use EXPECT, so a failing row doesn't stop the
 * rows after it, and the text streamed after the check tells which row failed. Two kinds of state
 * reach beyond a single call: the global LanguageId, which the tests that change it put under a
 * guard first, and the program folder, which the file test replaces with a temporary one before
 * asking for paths.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "platform/TextUtils.h"
#include "app/program/AboutText.h"
#include "tests/support/GlobalGuard.h"

namespace {

TEST(LetterCaseMark, Examples)
{
    // Letters alone take a bit, the first one the lowest, set for a capital; five bits make one
    // character, 0-9 then a-v. In "aB3c" the digit is skipped and B is the second letter, giving
    // 2. "ABcdEF" sets bits 0, 1 and 4 (19, so j), then bit 5 opens a second character, 1.
    const struct {
        const char* text;
        const char* mark;
    } cases[] = {{"abc", "0"}, {"ABC", "7"},         {"aB3c", "2"}, {"xYz(Q)", "a"},
                 {"ABcdEF", "j1"}, {"ABCDEFGHIJ", "vv"}, {"123", ""},  {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(MakeLetterCaseMark(c.text), c.mark) << c.text;
    // A long id text: one bit per letter across many bytes.
    EXPECT_EQ(MakeLetterCaseMark(std::string(64, 'Z')), std::string(12, 'v') + "f");
}

TEST(ToAlphanum5, BitGroups)
{
    const uint8_t allSet[] = {0xFF, 0xFF};
    EXPECT_EQ(ToAlphanum5(allSet, 5), "v");
    EXPECT_EQ(ToAlphanum5(allSet, 10), "vv");
    const uint8_t sixth[] = {0x20, 0x00};  // bits at or above n are read from the array as well
    EXPECT_EQ(ToAlphanum5(sixth, 6), "01");
    EXPECT_EQ(ToAlphanum5(sixth, 0), "");
}

TEST(SplitString, KeepsEmptyPieces)
{
    // The last row gives its length explicitly so that the string holds an embedded null:
    // splitting ends there and ",c" yields nothing. An empty text still yields one empty piece.
    const struct {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {{"a,,b", {"a", "", "b"}},
                 {"a,", {"a", ""}},
                 {"abc", {"abc"}},
                 {"", {""}},
                 {std::string("a,b\0,c", 6), {"a", "b"}}};
    for (const auto& c : cases) {
        // The vector starts filled to show that pieces are appended, not substituted for what it
        // held.
        std::vector<std::string> pieces{"kept"};
        SplitString(c.text, ',', pieces);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.text;
    }
}

TEST(TextHelpers, TrimmingAndPadding)
{
    EXPECT_EQ(TrimBlanks("    "), "");
    // Only spaces count as blanks: the outer tabs stay and shield the spaces inside them.
    EXPECT_EQ(TrimBlanks("\t a b \t"), "\t a b \t");
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimWideChar(L"xxaxbxx", L'x'), L"axb");
    EXPECT_EQ(TrimWideChar(L"xxx", L'x'), L"");
    std::wstring text = L"a-b--c";
    RemoveAllOfChar(text, L'-');
    EXPECT_EQ(text, L"abc");
    // The width counts the minus sign, and the zeros go in front of it; a width that is too small
    // cuts nothing.
    EXPECT_EQ(IntToZeroPaddedString(-5, 4), "00-5");
    EXPECT_EQ(IntToZeroPaddedString(-5, 1), "-5");
    EXPECT_EQ(IntToZeroPaddedString(42, 0), "42");
    EXPECT_EQ(IntToZeroPaddedString(7, 3), "007");
    EXPECT_EQ(PadToTwoDigits(""), "00");
    EXPECT_EQ(PadToTwoDigits("7"), "07");
    EXPECT_EQ(PadToTwoDigits("123"), "123");
    EXPECT_EQ(IntToWString(-12), L"-12");
}

TEST(TextHelpers, LanguageSelection)
{
    const TGlobalGuard language(LanguageId);
    const struct {
        int id;
        // Ids other than 0 and 2 select the English text, negative ones included.
        const wchar_t* expected;
    } cases[] = {{0, L"pl"}, {1, L"en"}, {2, L"uk"}, {7, L"en"}, {-1, L"en"}};
    for (const auto& c : cases) {
        LanguageId = c.id;
        EXPECT_STREQ(SelectLanguageText(L"pl", L"en", L"uk"), c.expected) << c.id;
    }
}

TEST(TextHelpers, FillPlaceholdersNeverReadsMissingArguments)
{
    EXPECT_EQ(FillPlaceholders(L"max=%d).", {L"9"}), L"max=9).");
    EXPECT_EQ(FillPlaceholders(L"from %s (max=%d)", {L"host", L"255"}), L"from host (max=255)");
    // A specifier with no argument left stays in the text as it is.
    EXPECT_EQ(FillPlaceholders(L"%s and %s", {L"one"}), L"one and %s");
    EXPECT_EQ(FillPlaceholders(L"100%% sure, 100%", {}), L"100% sure, 100%");
}

TEST(TextHelpers, FormatSpecifiers)
{
    EXPECT_EQ(ListFormatSpecifiers(L"a %d b %s c %0.1f %%"), (std::vector<std::wstring>{L"%d", L"%s", L"%0.1f"}));
    // A percent sign followed by a bracket is no specifier.
    EXPECT_TRUE(ListFormatSpecifiers(L"reduce to 100%) now").empty());
}

TEST(TextHelpers, RegisterCountText)
{
    // The unit changes at 950 of the smaller one: 950 * 1024 = 972800 is the first count shown in
    // M. Below ten units one decimal is shown, so 10239 gives 10.0k and 10240 gives 10k.
    const struct {
        uint32_t count;
        const char* text;
    } cases[] = {{0, ""},           {1, "1"},           {949, "949"},          {950, "1.0k"},
                 {10239, "10.0k"},  {10240, "10k"},     {972799, "949k"},      {972800, "1.0M"},
                 {10485760, "10M"}, {996147200, "0.9G"}, {4294967295u, "4.0G"}};
    for (const auto& c : cases) EXPECT_EQ(FormatRegisterCount(c.count), c.text) << c.count;
}

TEST(TextHelpers, FilesAndFolders)
{
    TTempProgramFolder folder;
    EXPECT_FALSE(FileExists(folder.Path().wstring()));
    EXPECT_EQ(GetFileSize64(folder.Path().wstring()), -1);
    EXPECT_EQ(GetFileSize64((folder.Path() / "missing").wstring()), -1);
    // The unnamed stream closes at the end of this statement, so all five bytes are in the file
    // before it is measured.
    std::ofstream((folder.Path() / "five.txt"), std::ios::binary) << "12345";
    EXPECT_TRUE(FileExists((folder.Path() / "five.txt").wstring()));
    EXPECT_EQ(GetFileSize64((folder.Path() / "five.txt").wstring()), 5);
    {
        // Measured while another writer still holds it open: the size shares reading and writing.
        std::ofstream writer((folder.Path() / "open.txt"), std::ios::binary);
        writer << "abc";
        // Without the flush the three bytes could still sit in the stream's buffer and the size
        // would come out smaller.
        writer.flush();
        EXPECT_EQ(GetFileSize64((folder.Path() / "open.txt").wstring()), 3);
    }
    EXPECT_EQ(std::filesystem::path(GetDefaultProblemFilePath()), folder.Path() / "myChessProblems.cp");
    EXPECT_EQ(std::filesystem::path(GetSampleProblemFilePath()), folder.Path() / "sample_problems.cp");
}

TEST(AboutText, VersionLineAndLanguageLines)
{
    const TGlobalGuard language(LanguageId);
    LanguageId = 1;
    const std::wstring english = BuildAboutText();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // what follows the bracket is left open.
    EXPECT_EQ(english.rfind(L"Karvenlode\nVer. 3.1 rev. 970 64bit for (at least) Vista (", 0), 0u) << WideToUtf8(english);
    EXPECT_NE(english.find(L"Ukrainian"), std::wstring::npos);
    EXPECT_NE(english.find(L"Quellink"), std::wstring::npos);
    LanguageId = 2;
    EXPECT_NE(BuildAboutText().find(L"української"), std::wstring::npos);
}

}  // namespace
