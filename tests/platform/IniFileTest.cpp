/*
 * Pins down how ini files are read and written, on Windows and on POSIX systems alike, with
 * platform-specific tests behind _WIN32. Tests either place exact bytes on disk and read them
 * through the ini functions, or write through those functions and inspect the bytes or lines that
 * result. The single-key functions also act as the reference for TIniFileReader and
 * WriteIniStrings, which must agree with them.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "tests/support/TestFolder.h"

namespace {

// The file's non-empty lines as ASCII text, whether it is stored as 8-bit text or UTF-16LE with a byte order mark.
std::vector<std::string> ReadAsciiLines(const std::filesystem::path& file)
{
    std::string bytes = TTestFolder::ReadBytes(file);
    std::string text;
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test.
    if (bytes.rfind("\xFF\xFE", 0) == 0) {
        // Starts behind the two mark bytes and takes pairs, low byte first. A pair with a non-zero
        // high byte, such as 42 01, becomes '?'. The bound i + 1 skips an odd last byte.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += bytes[i + 1] == 0 ? bytes[i] : '?';
    } else {
        text = bytes;
    }
    std::vector<std::string> lines;
    std::string line;
    // The added line break flushes a last line that has none of its own; carriage returns are
    // dropped, so both kinds of line end give equal lines.
    for (char c : text + "\n") {
        if (c == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return lines;
}

} // namespace

TEST(IniFile, MissingFileSectionOrKeyGivesTheDefault)
{
    TTestFolder folder;
    const auto missing = folder / "missing.ini";
    EXPECT_EQ(ReadIniString(missing, L"chess", L"LanguageId", L"dflt"), L"dflt");
    EXPECT_EQ(ReadIniInt(missing, L"chess", L"LanguageId", 7), 7);
    EXPECT_FALSE(DoesFileExist(missing)) << "reading must not create the file";

    const auto file = folder / "options.ini";
    TTestFolder::WriteBytes(file, "[chess]\nLanguageId=2\n");
    EXPECT_EQ(ReadIniString(file, L"chess", L"QuickMode", L"dflt"), L"dflt");
    EXPECT_EQ(ReadIniString(file, L"other", L"LanguageId", L"dflt"), L"dflt");
    EXPECT_EQ(ReadIniInt(file, L"chess", L"QuickMode", -4), -4);
    EXPECT_EQ(ReadIniString(file, L"chess", L"LanguageId", L"  keep blanks  "), L"2");
    // The default must come back unchanged, although the Windows profile call by itself strips
    // trailing blanks from a default.
    EXPECT_EQ(ReadIniString(file, L"chess", L"Nothing", L"  keep blanks  "), L"  keep blanks  ");
}

TEST(IniFile, ReadsHandWrittenFiles)
{
    TTestFolder folder;
    const auto file = folder / "hand.ini";
    TTestFolder::WriteBytes(file,
                            "Outside=before any section\r\n"
                            "; a comment line\r\n"
                            "[CHESS]\r\n"
                            "languageid=2\r\n"
                            "   Spaced   =   some value   \r\n"
                            "Quoted=\"  inside quotes  \"\r\n"
                            "Empty=\r\n"
                            "this line has no equals sign\r\n"
                            "=no key\r\n"
                            ";Commented=3\r\n"
                            "Twice=first\r\n"
                            "Twice=second\r\n"
                            "Digits=12abc\r\n"
                            "\r\n"
                            "[other]\r\n"
                            "Spaced=other section\r\n"
                            "Last=no line break at the end");
    struct TCase {
        const wchar_t* Section;
        const wchar_t* Key;
        const wchar_t* Expected;
    };
    // Names match whatever their case, and blanks around keys and values are trimmed, while
    // enclosing quotes are removed and the blanks inside them stay. The first of two equal keys
    // wins. A key with nothing after the equals sign gives an empty string, not the default, and
    // commented lines or lines ahead of the first section are not found.
    const TCase cases[] = {
        {L"chess", L"LanguageId", L"2"},           {L"Chess", L"SPACED", L"some value"},
        {L"chess", L"Quoted", L"  inside quotes  "}, {L"chess", L"Empty", L""},
        {L"chess", L"Twice", L"first"},            {L"chess", L"Commented", L"<default>"},
        {L"chess", L"Outside", L"<default>"},      {L"other", L"Spaced", L"other section"},
        {L"other", L"Last", L"no line break at the end"}, {L"chess", L"Last", L"<default>"},
    };
    // PrintToString makes the wide names readable in the failure message, as a narrow stream does
    // not print wide text.
    for (const TCase& c : cases)
        EXPECT_EQ(ReadIniString(file, c.Section, c.Key, L"<default>"), c.Expected)
            << "[" << testing::PrintToString(std::wstring(c.Section)) << "] " << testing::PrintToString(std::wstring(c.Key));
    // Digits count up to the first other character, so "12abc" gives 12.
    EXPECT_EQ(ReadIniInt(file, L"chess", L"Digits", 0), 12);
    // The default 5 is for a missing key; this key exists, so its unusable text gives 0 instead.
    EXPECT_EQ(ReadIniInt(file, L"chess", L"Spaced", 5), 0) << "a value that is no number reads as 0";
}

TEST(IniFile, WritesCreateFileSectionAndKeyAndReadBack)
{
    TTestFolder folder;
    const auto file = folder / "options.ini";
    // Long enough to expose a reader that cuts values at a fixed buffer of, say, 4096 characters.
    const std::wstring longValue(5000, L'x');
    // Escapes keep these letters independent of the encoding the compiler assumes for the source.
    const std::wstring polish = L"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144";
    const std::wstring ukrainian = L"\u0420\u043E\u0437\u0432'\u044F\u0437\u043E\u043A";

    ASSERT_TRUE(WriteIniString(file, L"chess", L"LanguageId", L"1"));
    ASSERT_TRUE(WriteIniInt(file, L"chess", L"SchedulerLevels", -12));
    ASSERT_TRUE(WriteIniString(file, L"paths", L"PrecalcPath", L"D:\\Chess data\\"));
    ASSERT_TRUE(WriteIniString(file, L"chess", L"Long", longValue));
#ifndef _WIN32
    // Left out on Windows, where a new file is 8-bit text in the system's code page, which may
    // lack these letters.
    ASSERT_TRUE(WriteIniString(file, L"texts", L"Polish", polish));
    ASSERT_TRUE(WriteIniString(file, L"texts", L"Ukrainian", ukrainian));
#endif
    ASSERT_TRUE(WriteIniString(file, L"chess", L"Empty", L""));

    EXPECT_EQ(ReadIniString(file, L"chess", L"LanguageId"), L"1");
    EXPECT_EQ(ReadIniInt(file, L"chess", L"SchedulerLevels", 0), -12);
    EXPECT_EQ(ReadIniString(file, L"paths", L"PrecalcPath"), L"D:\\Chess data\\");
    EXPECT_EQ(ReadIniString(file, L"chess", L"Long"), longValue);
#ifndef _WIN32
    EXPECT_EQ(ReadIniString(file, L"texts", L"Polish"), polish);
    EXPECT_EQ(ReadIniString(file, L"texts", L"Ukrainian"), ukrainian);
#endif
    // A key written with an empty value is still present, so the default must not appear.
    EXPECT_EQ(ReadIniString(file, L"chess", L"Empty", L"dflt"), L"");
    EXPECT_EQ(ReadIniString(file, L"paths", L"LanguageId", L"dflt"), L"dflt") << "keys belong to their own section";
}

#ifdef _WIN32
// The keys go to the file through the system's call alone: a new file is plain text (no byte order mark), and an
// existing plain file stays plain.
TEST(IniFile, WindowsWritesKeepAPlainFilePlain)
{
    TTestFolder folder;
    const auto fresh = folder / "fresh.ini";
    ASSERT_TRUE(WriteIniInt(fresh, L"chess", L"LanguageId", 2));
    const std::string bytes = TTestFolder::ReadBytes(fresh);
    EXPECT_EQ(bytes.rfind("[chess]", 0), 0u) << bytes;
    // In UTF-16 a zero byte would follow each of these letters, so finding them side by side also
    // shows that the text is 8-bit.
    EXPECT_NE(bytes.find("LanguageId=2"), std::string::npos) << bytes;

    const auto plain = folder / "plain.ini";
    TTestFolder::WriteBytes(plain, "[chess]\r\nLanguageId=2\r\n[paths]\r\nPrecalcPath=C:\\data\r\n");
    ASSERT_TRUE(WriteIniInt(plain, L"chess", L"QuickMode", 0));
    const std::string after = TTestFolder::ReadBytes(plain);
    EXPECT_EQ(after.rfind("[chess]", 0), 0u) << after;
    // The defaults here differ from the stored values (1 against 0, then 0 against 2), so a failed
    // lookup cannot pass as a correct read.
    EXPECT_EQ(ReadIniInt(plain, L"chess", L"QuickMode", 1), 0);
    EXPECT_EQ(ReadIniInt(plain, L"chess", L"LanguageId", 0), 2);
    EXPECT_EQ(ReadIniString(plain, L"paths", L"PrecalcPath"), L"C:\\data");
}
#endif

TEST(IniFile, ReplacesAKeyInPlaceAndKeepsEverythingElse)
{
    TTestFolder folder;
    const auto file = folder / "keep.ini";
    TTestFolder::WriteBytes(file,
                            "; settings\r\n"
                            "[chess]\r\n"
                            "First=1\r\n"
                            "Middle=old\r\n"
                            "Last=3\r\n"
                            "[other]\r\n"
                            "Middle=untouched\r\n");
    // The names differ in case from those in the file. The existing line must be found and keep
    // its spelling "Middle", with only the value changed, and the key of the same name in [other]
    // must stay.
    ASSERT_TRUE(WriteIniString(file, L"CHESS", L"middle", L"new value"));
    // A new key joins the end of its own section, ahead of [other], while a new section goes to
    // the end of the file.
    ASSERT_TRUE(WriteIniString(file, L"chess", L"Added", L"4"));
    ASSERT_TRUE(WriteIniString(file, L"third", L"Key", L"5"));

    const std::vector<std::string> expected = {"; settings", "[chess]", "First=1",       "Middle=new value", "Last=3",
                                               "Added=4",    "[other]", "Middle=untouched", "[third]",        "Key=5"};
    // Compared as non-empty lines, so encoding, line ends and blank lines do not affect the
    // result, but order does.
    EXPECT_EQ(ReadAsciiLines(file), expected);
    EXPECT_EQ(ReadIniString(file, L"other", L"Middle"), L"untouched");
}

TEST(IniFile, RefusesWritesThatWouldBreakTheFile)
{
    TTestFolder folder;
    const auto file = folder / "safe.ini";
    ASSERT_TRUE(WriteIniString(file, L"chess", L"Key", L"value"));
    // Taken after one good write, so that the refused writes below can be shown to leave every
    // byte alone.
    const std::string before = TTestFolder::ReadBytes(file);

    // A line break would split the value, and its second half would be read as a line of its own.
    EXPECT_FALSE(WriteIniString(file, L"chess", L"Key", L"two\r\nlines"));
    EXPECT_FALSE(WriteIniString(file, L"chess", L"Key", L"line\nbreak"));
    // Written out, this would be "a=b=1", which reads back as key "a" with value "b=1".
    EXPECT_FALSE(WriteIniString(file, L"chess", L"a=b", L"1"));
    // A leading bracket would look like a section header, and a leading semicolon like a comment.
    EXPECT_FALSE(WriteIniString(file, L"chess", L"[Key", L"1"));
    EXPECT_FALSE(WriteIniString(file, L"chess", L";Key", L"1"));
    EXPECT_FALSE(WriteIniString(file, L"chess", L"", L"1"));
    // The bracket inside the name would end the section header early.
    EXPECT_FALSE(WriteIniString(file, L"ch]ess", L"Key", L"1"));
    EXPECT_FALSE(WriteIniString(file, L"", L"Key", L"1"));
    EXPECT_EQ(TTestFolder::ReadBytes(file), before);

    // Missing parent folders are not created by a write.
    EXPECT_FALSE(WriteIniString(folder / "no such folder" / "x.ini", L"chess", L"Key", L"1"));
    EXPECT_FALSE(WriteIniString(folder.Path(), L"chess", L"Key", L"1")) << "a folder is no ini file";
}

TEST(IniFile, RelativeNamesAreTakenFromTheCurrentDirectory)
{
    // The process id keeps runs that share a current directory apart. Bare names deserve a test
    // because the Windows profile calls look for them in the Windows folder, not in the current
    // directory.
    const std::filesystem::path name = "kvtests_platform_relative_" + std::to_string(GetOwnProcessId()) + ".ini";
    ASSERT_TRUE(WriteIniString(name, L"chess", L"Key", L"here"));
    EXPECT_TRUE(DoesFileExist(std::filesystem::current_path() / name));
    EXPECT_EQ(ReadIniString(std::filesystem::current_path() / name, L"chess", L"Key"), L"here");
    // This file lies outside any test folder, so the test removes it itself.
    EXPECT_TRUE(RemoveFile(name));
}

// Many keys at once (the options are read and saved so) give what single reads and writes give.
TEST(IniFile, ManyKeysAtOnceAsOneAtATime)
{
    TTestFolder folder;
    const std::string hand = "; kept\r\n[CHESS]\r\nlanguageid=2\r\n  Spaced =  v  \r\nDigits=12abc\r\n[other]\r\nKey=x\r\n";
    const auto file = folder / "hand.ini";
    TTestFolder::WriteBytes(file, hand);
    const TIniFileReader reader(file);
    const TIniFileReader missing(folder / "missing.ini");
    // Four sections times six keys give 24 lookups, many of them for names the file lacks. Single
    // reads supply the expected results, so the two ways of reading cannot drift apart.
    for (const wchar_t* section : {L"chess", L"other", L"none", L""})
        for (const wchar_t* key : {L"LanguageId", L"Spaced", L"Digits", L"Key", L"None", L""}) {
            EXPECT_EQ(reader.ReadString(section, key, L"<default>"), ReadIniString(file, section, key, L"<default>"));
            EXPECT_EQ(reader.ReadInt(section, key, -7), ReadIniInt(file, section, key, -7));
            EXPECT_EQ(missing.ReadString(section, key, L"<default>"), L"<default>");
        }
    EXPECT_FALSE(DoesFileExist(folder / "missing.ini"));

    // A new key, a replaced one, another section's, an empty value, and two that would break the file.
    const std::vector<std::pair<std::wstring, std::wstring>> values = {
        {L"Added", L"4"}, {L"LanguageId", L"1"}, {L"Key", L""}, {L"a=b", L"1"}, {L"Spaced", L"two\nlines"}};
    const auto one = folder / "one.ini";
    const auto many = folder / "many.ini";
    for (const auto& path : {one, many}) TTestFolder::WriteBytes(path, hand);
    // Results are ignored because two of the five pairs are meant to be refused; the file they
    // leave is the reference.
    for (const auto& [key, value] : values) WriteIniString(one, L"chess", key, value);
    // False means that at least one pair failed, not that nothing was written: the three good
    // pairs must still arrive, as the byte comparison below shows.
    EXPECT_FALSE(WriteIniStrings(many, L"chess", values)) << "two keys were refused";
    EXPECT_EQ(TTestFolder::ReadBytes(many), TTestFolder::ReadBytes(one));
    EXPECT_TRUE(WriteIniStrings(many, L"other", {{L"Key", L"y"}}));
    EXPECT_EQ(ReadIniString(many, L"other", L"Key"), L"y");
    EXPECT_FALSE(WriteIniStrings(folder / "refused.ini", L"chess", {{L"a=b", L"1"}}));
    EXPECT_FALSE(DoesFileExist(folder / "refused.ini")) << "nothing to write makes no file";
    EXPECT_FALSE(WriteIniStrings(folder / "no such folder" / "x.ini", L"chess", {{L"Key", L"1"}}));
}

TEST(IniFile, ParsesLeadingNumbers)
{
    struct TCase {
        const wchar_t* Text;
        int Expected;
    };
    // Leading blanks and one sign are accepted, then digits up to the first other character, so
    // "0x10" stops at the x and gives 0. Text without digits gives 0, and only empty text gives
    // the default. Large numbers wrap at 32 bits: 99999999999 - 23 * 4294967296 = 1215752191.
    const TCase cases[] = {
        {L"42", 42},          {L"  7x", 7},          {L"-3", -3},           {L"+5", 5},
        {L"abc", 0},          {L"", -99},            {L"-", 0},             {L"0x10", 0},
        {L"99999999999", 1215752191}, {L"-99999999999", -1215752191}, {L"2147483647", INT_MAX}, {L"-2147483648", INT_MIN},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ParseIniInt(c.Text, -99), c.Expected) << testing::PrintToString(std::wstring(c.Text));
}

#ifndef _WIN32

// The Windows side gets these from the system; the POSIX side must keep a file's encoding and line ends itself.
TEST(IniFile, KeepsEncodingAndLineEndsOfTheFile)
{
    TTestFolder folder;
    const auto utf16 = folder / "utf16.ini";
    // The length is explicit because of the zero bytes: a 2-byte mark plus ten 2-byte units make
    // 22. The value is stored low byte first, so 42 01 is U+0142.
    const std::string header("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\x42\x01\r\0\n\0", 22);
    TTestFolder::WriteBytes(utf16, header);
    EXPECT_EQ(ReadIniString(utf16, L"a", L"k"), L"\u0142");
    ASSERT_TRUE(WriteIniString(utf16, L"a", L"n", L"\u0144"));
    // Five more units, 10 bytes, follow the old content: the new key in the same encoding and with
    // the same CR LF ending.
    EXPECT_EQ(TTestFolder::ReadBytes(utf16), header + std::string("n\0=\0\x44\x01\r\0\n\0", 10));

    const auto utf8 = folder / "utf8.ini";
    // Only the value may change, from C5 82 to C5 84. The mark, the bare line feeds and the oddly
    // spaced line must survive as they are.
    TTestFolder::WriteBytes(utf8, "\xEF\xBB\xBF[a]\nk=\xC5\x82\n  odd = spacing  \n");
    ASSERT_TRUE(WriteIniString(utf8, L"a", L"k", L"\u0144"));
    EXPECT_EQ(TTestFolder::ReadBytes(utf8), "\xEF\xBB\xBF[a]\nk=\xC5\x84\n  odd = spacing  \n");
}

TEST(IniFile, LeavesNoTemporaryFilesBehind)
{
    TTestFolder folder;
    // Each round adds another key to the same file, so a temporary file left by any of the five
    // writes raises the count above 1.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(WriteIniInt(folder / "a.ini", L"s", L"k" + std::to_wstring(i), i));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

#endif
