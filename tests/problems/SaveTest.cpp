#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/TextUtils.h"
#include "platform/Options.h"
#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "platform/BackupFiles.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemFileWriter.h"
#include "problems/ProblemHooks.h"
#include "problems/ProblemTextEncoding.h"
#include "problems/Tags.h"
#include "ProblemTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void Put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string NativeLines(std::string text)
{
#ifdef _WIN32
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

TProblemMap OneProblem(const char* description)
{
    TProblemMap map;
    ReadProblemText(std::string("UTF-8\n3 #2\n{\n\tDescription: ") + description + "\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n}\n", map);
    return map;
}

size_t CountEntries(const fs::path& folder)
{
    return (size_t)std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

TEST(ProblemSave, WritesAndKeepsTheOldVersionAsBackup)
{
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("my.cp");
    WriteProblemFile(path.c_str(), OneProblem("first"));
    const std::string first = Slurp(path);
    EXPECT_EQ(first, NativeLines("UTF-8\n\n\n3 #2\n{\n\tDescription: first\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n}\n"));
    EXPECT_FALSE(fs::exists(path + L".BAK"));

    WriteProblemFile(path.c_str(), OneProblem("second"));
    EXPECT_EQ(Slurp(path + L".BAK"), first);
    WriteProblemFile(path.c_str(), OneProblem("third"));
    EXPECT_NE(Slurp(path + L".BAK").find("second"), std::string::npos);
    EXPECT_NE(Slurp(path).find("third"), std::string::npos);
    EXPECT_EQ(CountEntries(folder.Path), 2u);  // no temporary file left behind

    TProblemMap back;
    ReadProblemFile(path, back, false);
    EXPECT_EQ(back.at(3)->Description, L"third");
}

// A collection of no problems is saved as the mark alone, and that file reads back as an empty collection.
TEST(ProblemSave, AnEmptyCollectionIsSavedAndReadBack)
{
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("empty.cp");
    WriteProblemFile(path.c_str(), TProblemMap());
    EXPECT_EQ(Slurp(path), NativeLines("UTF-8\n\n"));
    TProblemMap back;
    ReadProblemFile(path, back, false);
    EXPECT_TRUE(back.empty());
    Put(path, "");
    ReadProblemFile(path, back, false);
    EXPECT_TRUE(back.empty());
}

TEST(ProblemSave, AFailedSaveLeavesTheOldFileAsItWas)
{
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("keep.cp");
    Put(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    const std::string before = Slurp(path);
    int stops = 0, watches = 0;
    ProblemFileHooks.StopWatchingProblemFile = [&] { ++stops; };
    ProblemFileHooks.WatchProblemFile = [&] { ++watches; };

    // A problem whose type has no header form: refused before any file is touched.
    TProblemMap odd = OneProblem("x");
    odd.begin()->second->Type = 3;
    EXPECT_THROW(WriteProblemFile(path.c_str(), odd), std::wstring);
    EXPECT_EQ(Slurp(path), before);

    // A folder where nothing can be created.
    fs::permissions(folder.Path, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    const bool folderIsLocked = !std::ofstream(folder.Path / "probe").good();
    fs::remove(folder.Path / "probe");
    if (folderIsLocked) {
        try {
            WriteProblemFile(path.c_str(), OneProblem("new"));
            ADD_FAILURE() << "the save should fail";
        } catch (const std::wstring& e) {
            EXPECT_EQ(e, L"Error opening file: " + path);
        }
        EXPECT_EQ(Slurp(path), before);
    }
    fs::permissions(folder.Path, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(CountEntries(folder.Path), 1u);

    // A target that is a folder.
    const std::wstring folderTarget = folder.File("sub.cp");
    fs::create_directory(folderTarget);
    EXPECT_THROW(WriteProblemFile(folderTarget.c_str(), OneProblem("y")), std::wstring);
    EXPECT_TRUE(fs::is_directory(folderTarget));

    EXPECT_EQ(stops, folderIsLocked ? 3 : 2);
    EXPECT_EQ(watches, stops);
    ProblemFileHooks = TProblemFileHooks{};
}

TEST(ProblemSave, AProblemThatWouldNotReadBackIsNotSaved)
{
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("back.cp");
    const std::string before = "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n";
    Put(path, before);
    // Changes a program could make that the file format cannot hold: the save is refused with the
    // reader's message, and the old file stays as it was.
    struct Case {
        std::function<void(TProblemMap&)> Change;
        std::wstring Message;
    } cases[] = {
        {[](TProblemMap& m) { m.at(3)->SetStipulation(0); },
         L"Error parsing problem 3: Stipulation too long: #32768 (at most 300 moves)"},
        {[](TProblemMap& m) { m.at(3)->Id = -3; },
         L"Alphanumeric identifier expected. Found: -"},
        {[](TProblemMap& m) {
             m.at(3)->ExpectedKeyMoves = {TMove{12, 12, 0, 0}};
             m.at(3)->OptionFlags |= PO_ANSWER;
         },
         L"Error parsing problem 3: Invalid correct answer ('from' element): -"},
        {[](TProblemMap& m) {
             m.emplace(4, std::make_unique<TProblemContext>());
             m.at(4)->Id = 3;
         },
         L"Error parsing problem 3: Problem id=3 redefinition."},
    };
    for (const Case& c : cases) {
        TProblemMap map = OneProblem("d");
        c.Change(map);
        try {
            WriteProblemFile(path.c_str(), map);
            ADD_FAILURE() << WideToUtf8(c.Message);
        } catch (const std::wstring& e) {
            EXPECT_EQ(e.rfind(L"The file " + path + L" was not saved, because it would not read back:\n", 0), 0u);
            EXPECT_NE(e.find(c.Message), std::wstring::npos) << WideToUtf8(e);
        }
        EXPECT_EQ(Slurp(path), before);
        EXPECT_EQ(CountEntries(folder.Path), 1u);
    }
}

// A description, tag or variant with a character that has no UTF-8 form ends the save with the conversion's
// failure, and neither the file nor its backup changes (nor, in the compatibility mode, the second file). A
// character outside the 16-bit range is written whole (a surrogate pair where wide strings are 16 bits).
TEST(ProblemSave, ATextWithoutUtf8FormEndsTheSaveAndChangesNoFile)
{
    const TGlobalGuard restoreCommentCompatibilityMode(EngineSettings.CommentCompatibilityMode);
    const std::wstring high(1, (wchar_t)0xD83D), low(1, (wchar_t)0xDE00);
    struct TCase {
        const char* Name;
        std::function<void(TProblemContext&)> Change;
        bool bWritten;
    };
    const std::vector<TCase> cases = {
        {"lone high surrogate in the description", [&](TProblemContext& p) { p.Description = L"caf" + high + L"e"; }, false},
        {"lone low surrogate ending the description", [&](TProblemContext& p) { p.Description = L"cafe" + low; }, false},
        {"surrogates in the wrong order", [&](TProblemContext& p) { p.Description = low + high; }, false},
        {"lone surrogate in a tag", [&](TProblemContext& p) { p.Tags = {L"fine", L"t" + high}; }, false},
        {"lone surrogate in a variant's name", [&](TProblemContext& p) { p.Variants[L"v" + low] = TVariant{L"v" + low, {}}; }, false},
        {"a character beyond the 16-bit range", [](TProblemContext& p) { p.Description = L"smile \U0001F600"; }, true},
    };
    for (const bool compatibility : {false, true}) {
        EngineSettings.CommentCompatibilityMode = compatibility;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (compatibility ? ", compatibility mode" : ""));
            kvtest::TScratchFolder folder;
            const std::wstring path = folder.File("keep.cp");
            // Two saves: the files and their backups exist.
            WriteProblemFile(path.c_str(), OneProblem("first"));
            WriteProblemFile(path.c_str(), OneProblem("second"));
            std::vector<std::pair<fs::path, std::string>> before;
            for (const auto& entry : fs::directory_iterator(folder.Path)) before.emplace_back(entry.path(), Slurp(entry.path()));
            ASSERT_EQ(before.size(), compatibility ? 4u : 2u);

            TProblemMap map = OneProblem("third");
            c.Change(*map.begin()->second);
            if (c.bWritten) {
                WriteProblemFile(path.c_str(), map);
                TProblemMap back;
                ReadProblemFile(path, back, false);
                EXPECT_EQ(back.at(3)->Description, map.at(3)->Description);
                continue;
            }
            try {
                WriteProblemFile(path.c_str(), map);
                ADD_FAILURE() << "saved";
            } catch (const TBadConversion& e) {
                EXPECT_STREQ(e.what(), "bad conversion");
            }
            EXPECT_EQ(CountEntries(folder.Path), before.size());
            for (const auto& [file, bytes] : before) EXPECT_EQ(Slurp(file), bytes) << file;
        }
    }
}

// Saving reads the text back only to check it: the tags it writes do not join the known tags (the list the
// tag commands and the find dialog offer). Opening the saved file does add them.
TEST(ProblemSave, TheReadBackCheckLeavesTheKnownTagsAsTheyWere)
{
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("tags.cp");
    const std::wstring unknown = L"a tag no text has carried " + folder.File("");
    // A tag with a line feed is written with a blank instead; that form was not known either.
    const std::wstring broken = L"two\nlines " + folder.File("");
    const std::wstring written = L"two lines " + folder.File("");
    TProblemMap map = OneProblem("tags");
    map.at(3)->Tags = {unknown, broken};
    const std::set<std::wstring> known = GetKnownTags();
    ASSERT_EQ(known.count(unknown) + known.count(written), 0u);

    WriteProblemFile(path.c_str(), map);
    EXPECT_EQ(GetKnownTags(), known);

    TProblemMap back;
    ReadProblemFile(path, back, false);
    EXPECT_EQ(back.at(3)->Tags, (std::set<std::wstring>{unknown, written}));
    EXPECT_EQ(GetKnownTags().count(unknown), 1u);
    EXPECT_EQ(GetKnownTags().count(written), 1u);
    RemoveKnownTag(unknown);
    RemoveKnownTag(written);
}

#ifndef _WIN32
// A write that fails half-way (as on a full disk): the file-size limit stops it, for root as well.
TEST(ProblemSave, AWriteFailingHalfWayLeavesTheOldFile)
{
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("full.cp");
    const std::string before = "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n";
    Put(path, before);
    const std::string longText(4000, 'x');

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        WriteProblemFile(path.c_str(), OneProblem(longText.c_str()));
    } catch (const std::wstring& e) {
        failed = true;
        EXPECT_EQ(e, L"Error opening file: " + path);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Slurp(path), before);
    EXPECT_EQ(CountEntries(folder.Path), 1u);
}
#endif

TEST(ProblemSave, BackupNames)
{
    kvtest::TScratchFolder folder;
    EXPECT_TRUE(RenameFileToBAKW(folder.File("missing").c_str()).empty());
    EXPECT_EQ(CountEntries(folder.Path), 0u);

    const std::wstring path = folder.File("a.cp");
    Put(path, "one");
    // A backup name that cannot be removed, a folder: the next free numbered name keeps the file (a failed
    // move would let the save overwrite it with no backup).
    fs::create_directory(path + L".BAK");
    Put(path + L".BAK1", "older");
    EXPECT_EQ(RenameFileToBAKW(path.c_str()), fs::path(path + L".BAK2"));
    EXPECT_EQ(Slurp(path + L".BAK2"), "one");
    EXPECT_FALSE(fs::exists(path));

    Put(path, "two");
    fs::remove(path + L".BAK");
    Put(path + L".BAK", "old backup");
    EXPECT_EQ(RenameFileToBAKW(path.c_str()), fs::path(path + L".BAK"));
    EXPECT_EQ(Slurp(path + L".BAK"), "two");
}

TEST(ProblemSave, AFolderUnderTheBackupNameKeepsTheOlderFile)
{
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("b.cp");
    TProblemMap map;
    ReadProblemText("1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n}\n", map);
    Put(path, "older");
    fs::create_directory(path + L".BAK");
    WriteProblemFile(path.c_str(), map);
    EXPECT_EQ(Slurp(path + L".BAK1"), "older");
    EXPECT_NE(Slurp(path).find("R3K2R"), std::string::npos);
}

TEST(ProblemSave, CompatibilityModeWritesTwoFiles)
{
    const TGlobalGuard restoreCommentCompatibilityMode(EngineSettings.CommentCompatibilityMode);
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("c.cp");
    TProblemMap map;
    ReadProblemText("1 #2\n//!VARIANTS\n//!{v} Ra1-a8[note]\n//!ENDVARIANTS\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n}\n", map);
    EngineSettings.CommentCompatibilityMode = true;
    WriteProblemFile(path.c_str(), map);
    TProblemMap back;
    ReadProblemFile(path, back, false);
    EngineSettings.CommentCompatibilityMode = false;
    EXPECT_NE(Slurp(path + L"x").find("[note]"), std::string::npos);
    EXPECT_EQ(Slurp(path).find("[note]"), std::string::npos);
    EXPECT_NE(Slurp(path).find(NativeLines("//!{v} Ra1-a8\n")), std::string::npos);
    EXPECT_EQ(back.at(1)->Variants.at(L"v").Moves[0].Comment, L"note");

    std::wstring name = L"a.cp";
    ToggleCompatibilityFileSuffix(name, true);
    EXPECT_EQ(name, L"a.cpx");
    ToggleCompatibilityFileSuffix(name, true);
    EXPECT_EQ(name, L"a.cpx");
    ToggleCompatibilityFileSuffix(name, false);
    EXPECT_EQ(name, L"a.cp");
}

// The template keeps no backup of the file the user agreed to replace; a file it would overwrite unasked (the
// second name of the comment-compatibility mode, or the ".cp" file beside a missing ".cpx" that the start-up
// read finds) is kept under its backup name.
TEST(ProblemSave, TemplateKeepsBackupsOnlyOfFilesReplacedUnasked)
{
    const TGlobalGuard restoreCommentCompatibilityMode(EngineSettings.CommentCompatibilityMode);
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("t.cp");
    const auto exists = [](const std::wstring& name) { return fs::exists(fs::path(name)); };
    const std::string templateStart = NativeLines("UTF-8\n1 #2\n{\n");
    ProblemFileHooks.AskYesNo = [](void*, const std::wstring&, const std::wstring&) { return true; };

    Put(path, "old");
    EXPECT_TRUE(CreateProblemFileTemplate(path, nullptr, 1));
    EXPECT_EQ(Slurp(path).rfind(templateStart, 0), 0u);
    EXPECT_FALSE(exists(path + L".BAK"));

    // A folder under the name read: the template leaves it and its files alone, and the read fails.
    const std::wstring folderName = folder.File("f.cp");
    fs::create_directory(folderName);
    Put(folderName + L"/kept.txt", "kept");
    TProblemMap none;
    EXPECT_THROW(ReadProblemFile(folderName, none, true), std::wstring);
    EXPECT_EQ(Slurp(folderName + L"/kept.txt"), "kept");

    EngineSettings.CommentCompatibilityMode = true;
    Put(path, "old cp");
    Put(path + L"x", "old cpx");
    EXPECT_TRUE(CreateProblemFileTemplate(path, nullptr, 1));
    EXPECT_FALSE(exists(path + L".BAK"));
    EXPECT_EQ(Slurp(path + L"x.BAK"), "old cpx");
    EXPECT_EQ(Slurp(path + L"x").rfind(templateStart, 0), 0u);

    // The start-up read of a missing ".cpx" writes the template unasked: the ".cp" file's problems are kept.
    fs::remove(path + L"x");
    Put(path, "problems of the cp file");
    TProblemMap map;
    ReadProblemFile(path, map, true);
    EXPECT_EQ(Slurp(path + L".BAK"), "problems of the cp file");
    ProblemFileHooks = TProblemFileHooks{};
}

TEST(ProblemSave, TemplateAndOpeningErrors)
{
    const TGlobalGuard language(LanguageId);
    kvtest::TScratchFolder folder;
    const std::wstring path = folder.File("new.cp");
    LanguageId = 1;
    TProblemMap map;
    ReadProblemFile(path, map, true);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(1)->Description, L"Click here to change problem description");
    EXPECT_EQ(map.at(1)->StartBoard->Fields[kvtest::Sq("e8")], BKING);

    Put(path, "changed");
    EXPECT_FALSE(CreateProblemFileTemplate(path, nullptr, 0));
    EXPECT_FALSE(CreateProblemFileTemplate(path, nullptr, 1));  // no question hook: No
    EXPECT_EQ(Slurp(path), "changed");
    ProblemFileHooks.AskYesNo = [](void*, const std::wstring& text, const std::wstring& caption) {
        return caption == L"Question" && text.find(L"already exists") != std::wstring::npos;
    };
    EXPECT_TRUE(CreateProblemFileTemplate(path, nullptr, 1));
    ProblemFileHooks = TProblemFileHooks{};
    EXPECT_EQ(Slurp(path).rfind(NativeLines("UTF-8\n1 #2\n{\n"), 0), 0u);

    TProblemMap none;
    try {
        ReadProblemFile(folder.File("absent.cp"), none, false);
        ADD_FAILURE();
    } catch (const std::wstring& e) {
        EXPECT_EQ(e, L"Error opening file: " + folder.File("absent.cp"));
    }
    Put(folder.File("bad.cp"), "1 #2 Bogus {");
    try {
        ReadProblemFile(folder.File("bad.cp"), none, false);
        ADD_FAILURE();
    } catch (const std::string& e) {
        EXPECT_EQ(e, "Error parsing problem 1: Opening bracket expected { or unrecognized option encountered: BOGUS"
                     "\nwhen loading file " + WideToAnsi(folder.File("bad.cp")));
    }
    // Text that is not valid UTF-8 in a file with the UTF-8 mark: the conversion's failure and the file's name.
    Put(folder.File("badutf8.cp"), "UTF-8\n1 #2\n{\n\tDescription: caf\xC3(\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    try {
        ReadProblemFile(folder.File("badutf8.cp"), none, false);
        ADD_FAILURE();
    } catch (const std::string& e) {
        EXPECT_EQ(e, "bad conversion\nwhen loading file " + WideToAnsi(folder.File("badutf8.cp")));
    }
    // The reader that leaves unreadable problems out gives the same message, without the problem's number:
    // for the file refused as a whole, and for the problem it leaves out beside a readable one.
    const std::string good = "2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n";
    const struct {
        const char* Name;
        std::string Text;
        std::string Thrown;  // empty: the file reads, the bad problem left out
    } badConversions[] = {
        {"alone", "UTF-8\n1 #2\n{\n\tDescription: caf\xC3(\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n",
         "bad conversion\nwhen loading file " + WideToAnsi(folder.File("badutf8.cp"))},
        {"beside a readable one", "UTF-8\n1 #2\n{\n\tDescription: caf\xC3(\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n" + good, ""},
    };
    for (const auto& c : badConversions) {
        Put(folder.File("badutf8.cp"), c.Text);
        TProblemMap map;
        std::vector<TRefusedProblem> refused;
        std::string thrown;
        try {
            ReadProblemFileSkippingRefused(folder.File("badutf8.cp"), map, false, refused);
        } catch (const std::string& e) {
            thrown = e;
        }
        EXPECT_EQ(thrown, c.Thrown) << c.Name;
        if (!c.Thrown.empty()) continue;
        ASSERT_EQ(refused.size(), 1u) << c.Name;
        EXPECT_EQ(refused[0].Id, 1) << c.Name;
        EXPECT_EQ(refused[0].Reason, "bad conversion") << c.Name;
        EXPECT_EQ(map.count(2), 1u) << c.Name;
    }
    // CR LF line ends read like line feeds.
    Put(folder.File("crlf.cp"), "UTF-8\r\n1 #2\r\n{\r\n\tDescription: d \r\n\tFEN: 4k3/8/8/8/8/8/8/4K3\r\n}\r\n");
    ReadProblemFile(folder.File("crlf.cp"), none, false);
    EXPECT_EQ(none.at(1)->Description, L"d");
}

// The reader throws at the first problem it cannot read, with the problem's number before the reason and the
// file after it. The problems the map held before and those stored before the failing one stay; the failing
// one and those after it are not there.
TEST(ProblemSave, AFailingProblemEndsTheReadAndKeepsWhatWasStored)
{
    const std::string good = "{\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n}\n";
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Reason;
        std::vector<i32> Kept;  // besides problem 9, stored before the read
    };
    const std::vector<TCase> cases = {
        {"third problem's position", "UTF-8\n1 #2\n" + good + "2 #2\n" + good + "3 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/KK5k\n}\n4 #2\n" + good,
         "Error parsing problem 3: Improper FEN code", {1, 2}},
        {"second problem's header", "1 #2\n" + good + "2 #2 Bogus\n" + good,
         "Error parsing problem 2: Opening bracket expected { or unrecognized option encountered: BOGUS", {1}},
        {"first problem's body", "1 #2\n{\n\tW: Ke1, Ke1\n\tB: Ke8\n}\n2 #2\n" + good,
         "Error parsing problem 1: Field e1 already occupied.", {}},
        {"default clause", "//!default #0 AllSolutions\n1 #2\n" + good, "Error in 'default' clause.", {}},
    };
    kvtest::TScratchFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::wstring path = folder.File("failing.cp");
        Put(path, c.Text);
        TProblemMap map;
        ReadProblemText("9 #3\n" + good, map);
        testing::internal::CaptureStdout();
        try {
            ReadProblemFile(path, map, false);
            ADD_FAILURE() << "read";
        } catch (const std::string& e) {
            EXPECT_EQ(e, c.Reason + "\nwhen loading file " + WideToAnsi(path));
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        std::vector<i32> ids;
        for (const auto& [id, problem] : map) {
            ASSERT_TRUE(problem);
            if (id != 9) ids.push_back(id);
        }
        EXPECT_EQ(ids, c.Kept);
        EXPECT_EQ(map.count(9), 1u);
        for (i32 id : c.Kept) EXPECT_NE(printed.find("Problem " + std::to_string(id) + " read from file."), std::string::npos) << printed;
    }
}

} // namespace
