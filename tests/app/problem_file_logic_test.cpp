// The window-free decisions of the problem-file and navigation commands: matching other files' problems,
// navigation order, the unsaved-changes snapshot, report texts and the description fit.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <stdexcept>

#include "platform/TextUtils.h"
#include "app/program/ProblemFileLogic.h"
#include "app/model/ProblemSnapshot.h"
#include "problems/ProblemFileReader.h"

namespace {

// Three problems: 1 and 3 share a position (mate in 2 and mate in 3), 2 is different.
const char* const kOpenFile = "UTF-8\n\n"
                              "1 #2\n{\n\tDescription: first\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n\n"
                              "2 #2\n{\n\tDescription: second\n\tFEN: 8/8/8/8/8/8/8/K2k4\n}\n\n"
                              "5 #3\n{\n\tDescription: fifth\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n";

TProblemMap ReadText(const char* text)
{
    TProblemMap map;
    ReadProblemText(text, map);
    return map;
}

struct EnglishTexts : ::testing::Test {
    int saved = LanguageId;
    EnglishTexts() { LanguageId = 1; }
    ~EnglishTexts() override { LanguageId = saved; }
};

TEST_F(EnglishTexts, NavigationWrapsBackwardsButStopsAtTheLastProblem)
{
    const TProblemMap map = ReadText(kOpenFile);
    EXPECT_EQ(FindPreviousProblemId(map, 1), 5);  // from the first to the last
    EXPECT_EQ(FindPreviousProblemId(map, 5), 2);
    EXPECT_EQ(FindNextProblemId(map, 1), 2);
    EXPECT_EQ(FindNextProblemId(map, 2), 5);  // ids need not be contiguous
    EXPECT_FALSE(FindNextProblemId(map, 5).has_value());
    EXPECT_EQ(GetNextFreeProblemId(map), 6);
    EXPECT_FALSE(FindPreviousProblemId(TProblemMap{}, 1).has_value());
    EXPECT_EQ(GetNextFreeProblemId(TProblemMap{}), 1);
}

TEST_F(EnglishTexts, SamePositionNamesTheFirstOtherProblem)
{
    const TProblemMap map = ReadText(kOpenFile);
    EXPECT_EQ(FindSamePositionProblem(map, 5), L"1. #2 first");
    EXPECT_EQ(FindSamePositionProblem(map, 1), L"5. #3 fifth");
    EXPECT_EQ(FindSamePositionProblem(map, 2), L"");
    EXPECT_EQ(FindSamePositionProblem(map, 42), L"");
}

TEST_F(EnglishTexts, StatusTitleAndPathTexts)
{
    EXPECT_NE(FormatOpenedFileStatus(9).find(L"contains 9 chess problem(s)\nYou can find sample"), std::wstring::npos);
    EXPECT_NE(FormatOpenedFileStatus(10).find(L"using Ctrl+F"), std::wstring::npos);
    // The hint goes by the count alone: 9 problems point to the sample file, whichever file is open.
    EXPECT_EQ(FormatOpenedFileStatus(9).find(L"using Ctrl+F"), std::wstring::npos);
    EXPECT_NE(FormatOpenedFileStatus(10).find(L"\nYou can search the contents of the file"), std::wstring::npos);
    // A reload names the count alone.
    EXPECT_EQ(FormatReloadedFileStatus(9), L"The opened file contains 9 chess problem(s)");
    EXPECT_EQ(MakeMainWindowTitle(L""), L"Karvenlode");
    EXPECT_EQ(MakeMainWindowTitle(L"C:\\a\\b.cp"), L"Karvenlode - C:\\a\\b.cp");
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
    } cases[] = {{L"C:\\x\\y.cp", L"C:\\x", L"y.cp"}, {L"a/b/c.cp", L"a/b", L"c.cp"}, {L"plain.cp", L".", L"plain.cp"},
                 {L"", L".", L""}};
    for (const auto& c : cases) {
        std::wstring folder, name;
        SplitProblemFilePath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST_F(EnglishTexts, AppendTakesNewPositionsOnceAndReportsStipulationDifferences)
{
    TProblemMap open = ReadText(kOpenFile);
    // Problem 7: the position of problem 2 as a mate in 4; 8 and 9: one new position twice.
    TProblemMap other = ReadText("UTF-8\n\n"
                                 "7 #4\n{\n\tFEN: 8/8/8/8/8/8/8/K2k4\n}\n\n"
                                 "8 #2\n{\n\tDescription: new\n\tFEN: 8/8/8/8/8/8/8/K3k3\n}\n\n"
                                 "9 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K3k3\n}\n");
    const TAppendResult result = AppendNewProblems(open, other);
    ASSERT_EQ(result.Appended, std::vector<int32_t>{6});
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(open.at(6)->Id, 6);
    EXPECT_EQ(open.at(6)->Description, L"new");
    EXPECT_EQ(result.Differences.at(2), 4);
    EXPECT_EQ(other.size(), 2u);  // 7 and 9 stay with the other file
    EXPECT_EQ(FormatAppendReport(open, result),
              L"Appended problems: 1\nMoreover some problems differ only by stipulation (#n): \n2 #2 vs. #4"
              L"\n\nDo you want to save changes? (select 'No' to reject them)");
    UndoAppend(open, result);
    EXPECT_EQ(open.size(), 3u);
    EXPECT_FALSE(open.count(6));
    // Appended to an empty file, the first problem takes the number 0.
    TProblemMap empty;
    TProblemMap more = ReadText("UTF-8\n\n4 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K5k1\n}\n");
    EXPECT_EQ(AppendNewProblems(empty, more).Appended, std::vector<int32_t>{0});
}

// A file edited by hand need not keep its problems in number order: the order it gave them is kept, a number
// given twice stands where its later block stands, and problems added later come after all of them.
TEST_F(EnglishTexts, ProblemsKeepTheOrderTheFileGaveThem)
{
    TProblemMap other = ReadText("UTF-8\n\n8 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K3k3\n}\n");
    TProblemMap open = ReadText("UTF-8\n\n"
                                "5 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n\n"
                                "2 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K2k4\n}\n\n"
                                "9 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K4k2\n}\n\n"
                                "5 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K5k1\n}\n\n"
                                "1 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K6k\n}\n");
    EXPECT_EQ(ListProblemIdsInFileOrder(open), (std::vector<int32_t>{2, 9, 5, 1}));
    // A new problem under a free number below the others goes to the end all the same.
    open[3] = CreateStarterProblem(3);
    EXPECT_EQ(ListProblemIdsInFileOrder(open), (std::vector<int32_t>{2, 9, 5, 1, 3}));
    // Problem 8 of the other file was read first; appended, it is renumbered 10 and comes last.
    EXPECT_EQ(AppendNewProblems(open, other).Appended, std::vector<int32_t>{10});
    EXPECT_EQ(ListProblemIdsInFileOrder(open), (std::vector<int32_t>{2, 9, 5, 1, 3, 10}));
    // A deleted problem leaves the others where they were.
    open.erase(9);
    EXPECT_EQ(ListProblemIdsInFileOrder(open), (std::vector<int32_t>{2, 5, 1, 3, 10}));
    EXPECT_TRUE(ListProblemIdsInFileOrder(TProblemMap{}).empty());
}

TEST_F(EnglishTexts, AppendingACopyAppendsNothing)
{
    TProblemMap open = ReadText(kOpenFile);
    TProblemMap copy = ReadText(kOpenFile);
    const TAppendResult result = AppendNewProblems(open, copy);
    EXPECT_TRUE(result.Appended.empty());
    EXPECT_EQ(open.size(), 3u);
    // Problem 5's position is problem 1's with another n.
    EXPECT_EQ(FormatAppendReport(open, result),
              L"Appended problems: 0\nMoreover some problems differ only by stipulation (#n): \n1 #2 vs. #3");
}

TEST_F(EnglishTexts, RemoveSparesTheCurrentProblemAndCanBeUndone)
{
    TProblemMap open = ReadText(kOpenFile);
    // The position of 1 and 5 twice, and the position of 2.
    const TProblemMap other = ReadText("UTF-8\n\n"
                                       "1 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n\n"
                                       "2 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n\n"
                                       "3 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K2k4\n}\n");
    TRemoveResult result = RemoveListedProblems(open, other, 2);
    EXPECT_TRUE(result.bCurrentMatched);
    ASSERT_EQ(result.Removed.size(), 2u);  // 1, then the second copy removes 5
    EXPECT_TRUE(result.Removed.count(1) && result.Removed.count(5));
    EXPECT_EQ(open.size(), 1u);
    EXPECT_EQ(FormatRemoveReport(result), L"Removed problems: 2\nWarning: the current problem cannot be removed."
                                          L"\n\nDo you want to save changes? (select 'No' to reject them)");
    UndoRemove(open, result);
    EXPECT_EQ(open.size(), 3u);
    EXPECT_EQ(open.at(5)->Description, L"fifth");

    TRemoveResult none = RemoveListedProblems(open, ReadText("UTF-8\n\n1 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K4k2\n}\n"), 2);
    EXPECT_EQ(FormatRemoveReport(none), L"Removed problems: 0");
}

TEST(UnsavedChanges, EveryStoredPartCountsButVariantMoveDataDoesNot)
{
    TProblemMap map = ReadText("UTF-8\n\n1 #2\n//#TAGS\n//#t\n{\n\tDescription: d\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n");
    TProblemContext& problem = *map.at(1);
    TProblemSnapshot snapshot;
    TakeProblemSnapshot(snapshot, &problem, false);
    EXPECT_FALSE(DiffersFromSnapshot(snapshot, problem));

    const std::function<void(TProblemContext&)> edits[] = {
        [](TProblemContext& p) { p.SetStipulation(3); },
        [](TProblemContext& p) { p.Type = PT_SELFMATE; },
        [](TProblemContext& p) { p.Description += L" "; },
        [](TProblemContext& p) { p.StartBoard->Fields[10] = 0x42; },
        [](TProblemContext& p) { p.Tags.insert(L"u"); },
        [](TProblemContext& p) { p.Variants[L"v"] = TVariant{L"v", {}}; },
        [](TProblemContext& p) { p.SortIndications[1].push_back(SortIndication{}); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        TProblemMap fresh = ReadText("UTF-8\n\n1 #2\n//#TAGS\n//#t\n{\n\tDescription: d\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n");
        TProblemContext& p = *fresh.at(1);
        TakeProblemSnapshot(snapshot, &p, false);
        edits[i](p);
        EXPECT_TRUE(DiffersFromSnapshot(snapshot, p)) << "edit " << i;
        // Reverting brings the stored form back.
        RestoreProblemFromSnapshot(snapshot, p);
        EXPECT_FALSE(DiffersFromSnapshot(snapshot, p)) << "edit " << i;
    }

    TVariant a{L"main", {TVariantMove{{}, "e2-e4", L"c"}}};
    TVariant b = a;
    b.Moves[0].Move.From = 12;
    EXPECT_TRUE(IsSameVariant(a, b, true));
    b.Moves[0].Comment = L"other";
    EXPECT_FALSE(IsSameVariant(a, b, true));
    b = a;
    b.Name = L"x";
    EXPECT_FALSE(IsSameVariant(a, b, true));
    EXPECT_TRUE(IsSameVariant(a, b, false));
}

// A new problem counts as changed until it is saved, also when nobody touched it: its snapshot has type -1,
// which no problem has. Saved, it is a problem of the file like any other.
TEST(UnsavedChanges, ANewProblemCountsAsChangedUntilSaved)
{
    const std::function<void(TProblemContext&)> edits[] = {
        [](TProblemContext&) {},
        [](TProblemContext& p) { p.StartBoard->Fields[0] = 0x42; },
        [](TProblemContext& p) { p.Plies = p.StipulationPlies = 5; },
        [](TProblemContext& p) { p.Description = L"New Problem"; },
        [](TProblemContext& p) { p.Tags.insert(L"t"); },
        [](TProblemContext& p) { p.Variants[L"v"] = TVariant{L"v", {}}; },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        auto problem = CreateStarterProblem(4);
        EXPECT_EQ(problem->StartBoard->Fields[4], 0x41);
        EXPECT_EQ(problem->StartBoard->Fields[60], 0x81);
        EXPECT_EQ(GetStipulationMoves(*problem), 2);
        TProblemSnapshot snapshot;
        // The snapshot of the problem shown before: its squares stay, everything else describes a new problem.
        TProblemMap before = ReadText("UTF-8\n\n1 #3\n//#TAGS\n//#t\n{\n\tDescription: d\n\tFEN: 8/8/8/8/8/8/8/K1k5\n}\n");
        TakeProblemSnapshot(snapshot, before.at(1).get(), false);
        const auto squares = snapshot.StartSquares;
        TakeProblemSnapshot(snapshot, problem.get(), true);
        EXPECT_TRUE(snapshot.IsNewProblem);
        EXPECT_EQ(snapshot.Type, -1);
        EXPECT_EQ(snapshot.Moves, 0);
        EXPECT_EQ(snapshot.Description, L"New Problem");
        EXPECT_TRUE(snapshot.Tags.empty() && snapshot.Variants.empty() && snapshot.SortIndications.empty());
        EXPECT_EQ(snapshot.StartSquares, squares);
        edits[i](*problem);
        EXPECT_TRUE(DiffersFromSnapshot(snapshot, *problem)) << "edit " << i;
        TakeProblemSnapshot(snapshot, problem.get(), false);
        EXPECT_FALSE(snapshot.IsNewProblem);
        EXPECT_FALSE(DiffersFromSnapshot(snapshot, *problem)) << "edit " << i;
    }
}

TEST(SavePrompt, SavesWithTheNumberBoxAndDiscardsDuringARegressionTest)
{
    struct Case {
        bool bChanged, bNumberBox, bRegressionTest;
        TSavePromptAction expected;
    };
    const Case cases[] = {
        {false, false, false, TSavePromptAction::None},
        {false, true, true, TSavePromptAction::None},
        {true, true, false, TSavePromptAction::SaveWithoutAsking},
        {true, true, true, TSavePromptAction::SaveWithoutAsking},
        {true, false, true, TSavePromptAction::DiscardWithoutAsking},
        {true, false, false, TSavePromptAction::Ask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideSavePromptAction(c.bChanged, c.bNumberBox, c.bRegressionTest), c.expected)
            << c.bChanged << c.bNumberBox << c.bRegressionTest;
}

// Discarding a new problem takes its number out of the viewed history; the index moves back by one for each
// entry removed at or before it, to -1 when nothing before it is left.
TEST(ViewedHistory, RemovingANumberMovesTheIndexBack)
{
    struct Case {
        std::vector<uint32_t> viewed;
        int32_t index;
        std::vector<uint32_t> kept;
        int32_t keptIndex;
    };
    const Case cases[] = {
        {{1, 7, 2, 7}, 3, {1, 2}, 1},
        {{1, 7, 2, 7}, 1, {1, 2}, 0},
        {{7, 1, 7}, 0, {1}, -1},
        {{7, 7}, 1, {}, -1},
        {{1, 2}, 1, {1, 2}, 1},
        {{1, 7, 2}, 0, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> viewed = c.viewed;
        int32_t index = c.index;
        RemoveViewedProblemEntries(viewed, index, 7);
        EXPECT_EQ(viewed, c.kept);
        EXPECT_EQ(index, c.keptIndex);
    }
}

TEST(DescriptionFit, CutsInStepsAndKeepsShortTexts)
{
    const auto measure = [](const std::wstring& text) { return (int)text.size() * 7; };
    EXPECT_EQ(FitDescriptionText(L"fits", 100, measure), L"fits");
    EXPECT_EQ(FitDescriptionText(L"abcdef", 10, measure), L"abcdef");  // fewer than 7 characters: whole
    const std::wstring long_(100, L'x');
    const std::wstring fitted = FitDescriptionText(long_, 210, measure);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), L"...");
    EXPECT_LE(measure(fitted), 210);
    EXPECT_GE(fitted.size(), 9u);
    // Never below six characters of text.
    EXPECT_EQ(FitDescriptionText(long_, 1, measure), std::wstring(6, L'x') + L"...");
}

// The first cut is measured without the "...": wide letters at the end (12 pixels, the dots 3) fit after one
// cut, so no further character goes. Measuring the first cut with the "..." took one "W" too many.
TEST(DescriptionFit, FirstCutGoesByTheWholeTextsExcess)
{
    const auto measure = [](const std::wstring& text) {
        int width = 0;
        for (wchar_t c : text) width += c == L'W' ? 12 : c == L'.' ? 3 : 7;
        return width;
    };
    const std::wstring description = std::wstring(8, L'x') + std::wstring(10, L'W');  // 176 pixels
    EXPECT_EQ(FitDescriptionText(description, 150, measure), std::wstring(8, L'x') + std::wstring(6, L'W') + L"...");
    EXPECT_EQ(FitDescriptionText(description, 120, measure), std::wstring(8, L'x') + std::wstring(2, L'W') + L"...");
}

}  // namespace

namespace {

TEST(TagSetImport, BlocksEncodingsAndTheirEnds)
{
    // UTF-8 file: two blocks, a Polish tag, a block directly followed by another "//#TAGS" line.
    const std::string utf8 = "UTF-8\r\n\n1 #2\n//#TAGS\n//#za\xc5\xbc\xc3\xb3\xc5\x82\x63\n//#\n{\n}\n"
                             "2 #2\n//#TAGS\n//#TAGS\n//#two\nplain\n//#not a tag\n";
    EXPECT_EQ(CollectTagSet(utf8), (std::vector<std::wstring>{L"za\u017c\u00f3\u0142c", L"", L"TAGS", L"two"}));
    // A trailing blank does not open a block; without the first line the ANSI code page is used.
    EXPECT_TRUE(CollectTagSet("1 #2\n//#TAGS \n//#x\n").empty());
    EXPECT_EQ(CollectTagSet("1 #2\n//#TAGS\n//#abc\n"), (std::vector<std::wstring>{L"abc"}));
    EXPECT_EQ(CollectTagSet("  \tUTF-8\n//#TAGS\n//#\xc3\xa9"), (std::vector<std::wstring>{L"\u00e9"}));
    // A line longer than 65,534 bytes goes on as the next line: its rest is a line of its own.
    const std::string longLine = "//#" + std::string(65531, 'a') + "//#rest\n";
    EXPECT_EQ(CollectTagSet("1 #2\n//#TAGS\n" + longLine + "//#after\n"),
              (std::vector<std::wstring>{std::wstring(65531, L'a'), L"rest", L"after"}));
    // Exactly 65,534 bytes before the line feed: the feed alone is the next line, which ends the block.
    const std::string fullLine = "//#" + std::string(65531, 'b') + "\n";
    EXPECT_EQ(CollectTagSet("1 #2\n//#TAGS\n" + fullLine + "//#after\n"), (std::vector<std::wstring>{std::wstring(65531, L'b')}));
    // A tag that is not valid UTF-8 is left out, the others are taken.
    EXPECT_EQ(CollectTagSet("UTF-8\n//#TAGS\n//#\xff\n//#ok\n"), (std::vector<std::wstring>{L"ok"}));
    // The text comes as text mode reads it (every CR LF already a line feed): a carriage return left in a line
    // stood in the file and is part of the tag, and a block line ending in one is no "//#TAGS" line.
    EXPECT_EQ(CollectTagSet("UTF-8\n//#TAGS\n//#a\r\n//#b\n"), (std::vector<std::wstring>{L"a\r", L"b"}));
    EXPECT_TRUE(CollectTagSet("UTF-8\n//#TAGS\r\n//#a\n").empty());
}

}  // namespace

#include "core/ChessException.h"

namespace {

TEST(ExceptionText, EveryKindTheReadersThrow)
{
    const auto textOf = [](auto thrower) {
        std::wstring text = L"<none>";
        try {
            thrower();
        } catch (...) {
            if (!TakeCurrentExceptionText(text)) text = L"<no text>";
        }
        return text;
    };
    EXPECT_EQ(textOf([] { throw std::string("narrow"); }), L"narrow");
    EXPECT_EQ(textOf([] { throw std::wstring(L"wide \u0105"); }), L"wide \u0105");
    EXPECT_EQ(textOf([] { throw "literal"; }), L"literal");
    EXPECT_EQ(textOf([] { throw ChessException("chess"); }), L"chess");
    EXPECT_EQ(textOf([] { throw std::runtime_error("standard"); }), L"standard");
    EXPECT_EQ(textOf([] { throw 42; }), L"<no text>");
}

}  // namespace
