// The window's tools over the open problem file, apart from the window: the FEN check of a text file and the
// problem search (criteria as the find dialog reads them, the search, and the moves among the problems found).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/ChessboardId.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/Files.h"
#include "platform/TextUtils.h"
#include "problems/FenReader.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/ChessboardRegister.h"
#include "platform/EngineSettings.h"
#include "solving/control/SolvingWindow.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/tools/FenFileCheck.h"
#include "solving/tools/ProblemHeuristicsSearch.h"
#include "solving/tools/ProblemSearch.h"
#include "tests/app/TempFolder.h"
#include "tests/support/GlobalGuard.h"

namespace {

constexpr const char* Initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

void AddProblem(TProblemMap& map, i32 id, const char* fen, int moves, const wchar_t* description, const wchar_t* tag = nullptr)
{
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = id;
    problem->SetStipulation((i16)moves);
    TChessboard& board = *problem->StartBoard;
    board.PliesLeft = board.RootPliesLeft = problem->Plies;
    bool restricted = false, enPassant = false;
    EXPECT_TRUE(ParseFEN(board, fen, restricted, enPassant)) << fen;
    problem->DisplayedBoard = problem->StartBoard;
    problem->Description = description;
    if (tag) problem->Tags.insert(tag);
    map[id] = std::move(problem);
}

// Four problems: the opening position (#8), two rook mates in three and two (one a step from the other), and
// a queen mate in two on the edge.
TProblemMap Fixture()
{
    TProblemMap map;
    AddProblem(map, 1, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8, L"The opening, far too long");
    AddProblem(map, 2, "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, L"Mate in THREE with rooks", L"rooks");
    AddProblem(map, 3, "8/8/8/8/R7/2k5/8/4K1R1 w - - 0 1", 2, L"two rooks again", L"rooks");
    AddProblem(map, 5, "7k/8/6K1/8/8/8/8/Q7 w - - 0 1", 2, L"Queen on the edge");
    return map;
}

std::vector<int32_t> Search(const TProblemMap& map, const TFindCriteria& c, bool bSimilar = false)
{
    TFindState state;
    SearchProblems(map, c, bSimilar, state, nullptr, "");
    return state.FoundIds;
}

TFindCriteria Text(const wchar_t* text, bool bCase = false, bool bRegex = false)
{
    TFindCriteria c;
    c.FindText = text;
    c.bCaseSensitive = bCase;
    c.bRegularExpression = bRegex;
    return c;
}

// The line end of a text file written on this system.
#ifdef _WIN32
constexpr const char* TextLineEnd = "\r\n";
#else
constexpr const char* TextLineEnd = "\n";
#endif

TEST(FenFileCheck, PlacementsAreTokensOfEightFullRanksWithBothKings)
{
    struct TCase {
        std::string Line;
        size_t Found;
    };
    const std::string full = std::string(Initial) + " w KQkq - 0 1";
    const TCase cases[] = {
        {full + "\n", 1},
        {std::string(Initial), 1},                                 // at the end of the text
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP/RNBQKBNR w\n", 0},     // a rank of seven fields
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w\n", 0},    // two white kings
        {std::string(Initial) + ", next\n", 0},                    // followed by a comma
        {"see," + std::string(Initial) + " w\n", 0},               // after a comma
        {"(" + std::string(Initial) + ")\n", 0},                   // in brackets
        {"8/8/8/8/8/8/8/8 w - - 0 1\n", 0},                        // no kings
        {"\t" + std::string(Initial) + " and 7k/8/6K1/8/8/8/8/Q7 b\n", 2},
        // The CR of a CR LF line end ends a placement as the line feed does; a lone CR is no blank.
        {std::string(Initial) + "\r\n", 1},
        {"x " + std::string(Initial) + "\r\n", 1},
        {std::string(Initial) + "\rx\n", 0},
        {std::string(Initial) + "\r", 0},
        {std::string(Initial) + "\r\r\n", 0},
        {"x\r" + std::string(Initial) + " w\n", 0},
    };
    for (const TCase& c : cases) EXPECT_EQ(FindFenPlacements(c.Line).size(), c.Found) << c.Line;
}

TEST(FenFileCheck, PlacementsMissingFromTheFileAreListedWithTheirLines)
{
    const TProblemMap map = Fixture();
    // A placement far beyond 2,046 characters of its line is still one placement.
    const std::string longLine = std::string(3000, 'x') + " 7k/8/6K1/8/8/8/8/Q6R w\n";
    const std::string text = std::string(Initial) + " w KQkq -\n" + "two: 8/8/8/8/8/2k5/8/4K2R 8/8/8/8/8/2k5/8/R3K3\n" + longLine +
                             "nothing here\n";
    const TFenFileCheck check = CheckFenPlacementsOfText(text, map);
    EXPECT_EQ(check.Found, 4u);
    ASSERT_EQ(check.Missing.size(), 3u);
    EXPECT_EQ(check.Missing[0], "two: 8/8/8/8/8/2k5/8/4K2R 8/8/8/8/8/2k5/8/R3K3\n");
    EXPECT_EQ(check.Missing[1], check.Missing[0]);
    EXPECT_EQ(check.Missing[2], longLine);
    // Without problems every placement is missing.
    EXPECT_EQ(CheckFenPlacementsOfText(text, TProblemMap{}).Missing.size(), 4u);
}

// A line is read whole: a placement that crosses a multiple of 2,046 characters of its line (where a reader of
// fixed-size pieces would cut it in two) is still one placement, found or listed with its whole line.
TEST(FenFileCheck, APlacementAcrossAPieceBoundaryOfItsLineIsOnePlacement)
{
    struct TCase {
        size_t Offset;          // where the placement starts in its line
        const char* Placement;
        bool bKnown;            // a problem of the fixture starts from it
    };
    const TCase cases[] = {
        {2041, "7k/8/6K1/8/8/8/8/Q6R", false},  // across the cut at 2,046
        {2027, "7k/8/6K1/8/8/8/8/Q6R", false},  // only its last character past the cut
        {4085, "7k/8/6K1/8/8/8/8/Q6R", false},  // across the cut at 4,092
        {2045, "7k/8/6K1/8/8/8/8/Q7", true},    // only its first character before the cut; found, so not listed
    };
    const TProblemMap map = Fixture();
    for (const TCase& c : cases) {
        const std::string line = std::string(c.Offset - 1, 'x') + " " + c.Placement + " w - -\n";
        ASSERT_EQ(line.find(c.Placement), c.Offset);
        const TFenFileCheck check = CheckFenPlacementsOfText(line + "nothing here\n", map);
        EXPECT_EQ(check.Found, 1u) << c.Offset;
        EXPECT_EQ(check.Missing.size(), c.bKnown ? 0u : 1u) << c.Offset;
        if (!c.bKnown && !check.Missing.empty()) EXPECT_EQ(check.Missing[0], line) << c.Offset;
    }
}

TEST(FenFileCheck, TheToolWritesTheMissingLinesBesideTheFile)
{
    TTempProgramFolder folder;
    const TProblemMap map = Fixture();
    const std::wstring input = (folder.Path() / "notes.txt").wstring();
    std::vector<std::string> asked, told;
    bool bAnswer = true;
    const auto ask = [&](const std::wstring& question) { asked.push_back(WideToAnsi(question)); return bAnswer; };
    const auto inform = [&](const std::wstring& message) { told.push_back(WideToAnsi(message)); };
    const auto run = [&] { asked.clear(); told.clear(); CheckFENCodesOfTextFile(input, map, ask, inform); };

    ASSERT_TRUE(WriteFileReplacing(input, std::string(Initial) + " w\n8/8/8/8/8/2k5/8/4K2R w\n"));
    run();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("will be written to file " + WideToAnsi(FenFileCheckOutputPath(input))), std::string::npos);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("2 FEN code(s) found.\n\n1 of them were not found", 0), 0u) << told[0];
    std::string written;
    ASSERT_TRUE(ReadWholeFile(FenFileCheckOutputPath(input), written));
    EXPECT_EQ(written, "8/8/8/8/8/2k5/8/4K2R w" + std::string(TextLineEnd));

    // No to the question: nothing more is shown and the output stays as it was.
    ASSERT_TRUE(WriteFileReplacing(input, "8/8/8/8/8/3k4/8/4K2R w\n"));
    bAnswer = false;
    run();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(told.empty());
    ASSERT_TRUE(ReadWholeFile(FenFileCheckOutputPath(input), written));
    EXPECT_EQ(written, "8/8/8/8/8/2k5/8/4K2R w" + std::string(TextLineEnd));
    bAnswer = true;

    ASSERT_TRUE(WriteFileReplacing(input, std::string(Initial) + "\n"));
    run();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("All FEN codes found in this file are already present", 0), 0u);
    ASSERT_TRUE(WriteFileReplacing(input, "no codes\n"));
    run();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "No FEN codes found in this file");
}

// The output holds each line as read, ended as a text file of this system; an unended last line stays so,
// unless it is written twice, when a line end keeps its two entries apart.
TEST(FenFileCheck, TheOutputLinesAreWrittenAsReadInTextMode)
{
    const std::string end = TextLineEnd;
    const struct {
        std::vector<std::string> Lines;
        std::string Written;
    } cases[] = {
        {{"a 8/8\n", "b\n"}, "a 8/8" + end + "b" + end},
        {{"last"}, "last"},
        {{"first\n", "last"}, "first" + end + "last"},
        {{"last", "last"}, "last" + end + "last"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FenFileCheckOutputText(c.Lines), c.Written) << (c.Lines.empty() ? "" : c.Lines[0]);
    // On Windows a file of LF lines and one of CR LF lines give the same output, as text mode reads and writes.
#ifdef _WIN32
    EXPECT_EQ(FenFileCheckOutputText({"x\r\n"}), "x\r\n");
    EXPECT_EQ(FenFileCheckOutputText({"x\r\r\n"}), "x\r\r\n") << "only the CR of the line end goes";
#else
    EXPECT_EQ(FenFileCheckOutputText({"x\r\n"}), "x\r\n") << "text mode keeps the CR here";
#endif
}

TEST(FenFileCheck, AnInputThatCannotBeOpenedIsToldBeforeAnythingIsAsked)
{
    TTempProgramFolder folder;
    const TProblemMap map = Fixture();
    const std::wstring input = (folder.Path() / "missing.txt").wstring();
    int questions = 0;
    std::vector<std::string> told;
    CheckFENCodesOfTextFile(
        input, map, [&](const std::wstring&) { ++questions; return true; },
        [&](const std::wstring& message) { told.push_back(WideToAnsi(message)); });
    EXPECT_EQ(questions, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Error opening file " + WideToAnsi(input));
    EXPECT_FALSE(std::filesystem::exists(FenFileCheckOutputPath(input)));
}

TEST(FindDialogInput, RangesAndTheFenAreCheckedInTheDialogsOrder)
{
    struct TCase {
        std::wstring From, To;
        int Range;  // -1 the stipulation, else a TMenCount
        const char* Refusal;  // empty: accepted
    };
    const TCase cases[] = {
        {L"5", L"3", -1, "Improper number of moves"},
        {L"2", L"301", -1, "Improper number of moves\n\nmax = 300"},
        {L"0", L"5", -1, "Improper number of moves"},
        {L" 2 ", L"", -1, ""},
        {L"3", L"300", MC_MEN, "Improper number of pieces on chessboard."},
        {L"0", L"", MC_BLACK_MEN, "Improper number of black pieces on chessboard."},
        {L"abc", L"", MC_MAJORS, ""},
        {L"", L"", MC_BLACK_PAWNS, ""},
    };
    for (const TCase& c : cases) {
        TFindDialogInput in = FindCriteriaToDialogInput(TFindCriteria{});
        if (c.Range < 0) in.Mate[0] = c.From, in.Mate[1] = c.To;
        else in.Men[c.Range] = {c.From, c.To};
        in.FindText = L"typed";
        in.bUnsolvedOnly = true;
        TFindCriteria criteria;
        criteria.FindText = L"before";
        std::wstring refusal;
        const bool accepted = ReadFindDialogInput(in, criteria, refusal);
        EXPECT_EQ(accepted, *c.Refusal == 0) << WideToAnsi(c.From) << "-" << WideToAnsi(c.To);
        EXPECT_EQ(WideToAnsi(refusal), c.Refusal);
        // A refusal keeps what was read before it (the next opening shows it again), and reads nothing after it.
        EXPECT_EQ(criteria.FindText, L"typed");
        EXPECT_EQ(criteria.bUnsolvedOnly, accepted);
    }
    {
        // A refused FEN box keeps the find text read before it and the refused text, nothing of the boxes after.
        TFindDialogInput in = FindCriteriaToDialogInput(TFindCriteria{});
        in.FindText = L" mate ";
        in.FenText = L" nonsense ";
        in.Mate[0] = L"2";
        TFindCriteria criteria;
        std::wstring refusal;
        EXPECT_FALSE(ReadFindDialogInput(in, criteria, refusal));
        EXPECT_EQ(criteria.FindText, L" mate ") << "not a FEN: kept with its blanks";
        EXPECT_EQ(criteria.FenText, "nonsense");
        EXPECT_EQ(criteria.Mate, (TFindRange{1, 300}));
        // The tag is read again at every opening: a stored one is not shown; a chosen entry is not cut.
        criteria.Tag = L"kept tag";
        EXPECT_TRUE(FindCriteriaToDialogInput(criteria).Tag.empty());
        in = FindCriteriaToDialogInput(TFindCriteria{});
        in.Tag = std::wstring(200, L't');
        ASSERT_TRUE(ReadFindDialogInput(in, criteria, refusal));
        EXPECT_EQ(criteria.Tag.size(), 127u);
        in.bTagChosen = true;
        ASSERT_TRUE(ReadFindDialogInput(in, criteria, refusal));
        EXPECT_EQ(criteria.Tag.size(), 200u);
    }
    TFindDialogInput in = FindCriteriaToDialogInput(TFindCriteria{});
    for (const auto& bounds : in.Men) EXPECT_TRUE(bounds[0].empty() && bounds[1].empty());
    in.FenText = L"8/8/8/8/8/8/8/8 w - - 0 1";
    TFindCriteria criteria;
    std::wstring refusal;
    EXPECT_FALSE(ReadFindDialogInput(in, criteria, refusal));
    EXPECT_EQ(WideToAnsi(refusal), "Improper FEN code.");
}

TEST(ProblemSearch, TextsFindByFenIdOrDescription)
{
    const TProblemMap map = Fixture();
    TChessboardId id;
    id.FromChessboard(map.at(5)->StartBoard->Fields);
    struct TCase {
        TFindCriteria Criteria;
        std::vector<int32_t> Found;
    };
    const TCase cases[] = {
        {Text(L"8/8/8/8/R7/2k5/8/4K2R"), {2}},
        {Text(L" 8/8/8/8/R7/2k5/8/4K2R w K - 0 1 "), {2}},
        {Text(AnsiToWide(ToAlphanum6(id)).c_str()), {5}},
        // An id is the text as typed: with a blank beside it, it is a description text that no problem holds.
        {Text((AnsiToWide(ToAlphanum6(id)) + L" ").c_str()), {}},
        {Text(L"three"), {2}},
        {Text(L"three", true), {}},
        {Text(L"THREE", true), {2}},
        {Text(L"^two", false, true), {3}},
        {Text(L"^TWO", true, true), {}},
        {Text(L"ROOKS", false, true), {2, 3}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Search(map, c.Criteria), c.Found) << WideToAnsi(c.Criteria.FindText);
}

TEST(ProblemSearch, SimilarPositionsAreTheSecondPass)
{
    const TProblemMap map = Fixture();
    // No exact match: both rook mates have a rook elsewhere (4 men: limit 1).
    TFindState state;
    SearchProblems(map, Text(L"8/8/8/8/R7/2k5/8/4KR2 w - - 0 1"), false, state, nullptr, "");
    EXPECT_EQ(state.FoundIds, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(state.OnlySimilar, 1);
    // The similar-positions command never lists the position itself.
    SearchProblems(map, SimilarPositionCriteria("8/8/8/8/R7/2k5/8/4K2R"), true, state, nullptr, "");
    EXPECT_EQ(state.FoundIds, (std::vector<int32_t>{3}));
    EXPECT_EQ(WideToAnsi(state.CriteriaLines[0]), "Similar positions only");
    // The queen mate shifted one file left, its queen pushed off the board: one edit after the shift back.
    SearchProblems(map, Text(L"6k1/8/5K2/8/8/8/8/8 w - - 0 1"), false, state, nullptr, "");
    EXPECT_EQ(state.FoundIds, (std::vector<int32_t>{5}));
    EXPECT_EQ(state.OnlySimilar, 1);
}

TEST(ProblemSearch, TheDistanceOfASimilarPositionCountsMovedMenOnceAndTransformsAtACost)
{
    TProblemMap map;
    AddProblem(map, 1, "8/8/2k5/8/3Q4/8/8/4K3 w - - 0 1", 2, L"");
    const TChessboard& board = *map.at(1)->StartBoard;
    struct TCase {
        const char* Placement;
        bool bTransforms;
        int Distance;
    } cases[] = {
        {"8/8/2k5/8/3Q4/8/8/4K3", false, 0},
        {"8/8/2k5/8/8/3Q4/8/4K3", false, 1},  // the queen elsewhere
        {"8/8/2k5/8/8/8/8/4K3", true, 1},     // the queen missing
        {"8/8/2k5/8/3R4/8/8/4K3", true, 1},   // a rook for the queen
        {"8/8/2k5/8/3Q4/8/8/3QK3", true, 1},  // a man more
        {"8/8/5k2/8/4Q3/8/8/3K4", true, 1},   // mirrored a to h
        {"8/8/5k2/8/4Q3/8/8/3K4", false, 3},  // ... three men elsewhere without the mirror
        {"8/8/3k4/8/4Q3/8/8/5K2", true, 0},   // one file right
        {"8/8/3k4/8/4Q3/8/8/5K2", false, 3},
        {"8/8/k7/8/1Q6/8/8/2K5", true, 0},    // two files left
        {"8/2k5/8/3Q4/8/8/4K3/8", true, 0},   // one rank up
        {"8/8/8/2k5/8/3Q4/8/8", true, 1},     // one rank down, the white king pushed off
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GetPlacementDistance(board, c.Placement, c.bTransforms), c.Distance)
            << c.Placement << (c.bTransforms ? " with transforms" : "");
}

TEST(ProblemSearch, OtherCriteriaAndABadExpression)
{
    const TProblemMap map = Fixture();
    TFindCriteria c;
    c.Tag = L"rooks";
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{2, 3}));
    c.Mate = {3, 300};
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{2}));
    c = TFindCriteria{};
    c.bBlackKingOnEdge = true;
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{1, 5}));
    c = TFindCriteria{};
    c.Men[MC_WHITE_MAJORS] = {2, 2};
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{2, 3}));
    c.Men[MC_WHITE_MAJORS] = {0, 62};
    c.Men[MC_PAWNS] = {1, 62};
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{1}));
    c = TFindCriteria{};
    c.FenText = "7k/8/6K1/8/8/8/8/Q7 b - - 0 1";
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{5}));

    // A search starts with an empty log and no problems found; a bad pattern throws after that.
    TTempProgramFolder folder;
    const std::string log = (folder.Path() / "SearchProblems.log").string();
    TFindState state;
    SearchProblems(map, Text(L"rooks"), false, state, nullptr, log);
    // A text file: its lines end with CR LF on Windows.
    const auto logText = [&] {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(log, text));
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    };
    EXPECT_EQ(logText(), "2\n3\n");
    EXPECT_THROW(SearchProblems(map, Text(L"(rooks", false, true), false, state, nullptr, log), std::regex_error);
    EXPECT_TRUE(state.FoundIds.empty());
    EXPECT_EQ(logText(), "");
}

TEST(ProblemSearch, UnsolvedOnlyPassesProblemsWithNeitherSolveRecord)
{
    // Either record of the start position's stored results marks the problem as solved.
    struct TCase {
        u8 Partial, Complete;
        bool bFound;
    };
    const TCase cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, false}};
    for (const TCase& t : cases) {
        TProblemMap map = Fixture();
        TSolvedProblemSummary& summary = map.at(3)->SolvedProblemRegister->Summary;
        summary.HasPartialResult = t.Partial;
        summary.HasCompleteResult = t.Complete;
        TFindCriteria c;
        EXPECT_EQ(Search(map, c), (std::vector<int32_t>{1, 2, 3, 5}));
        c.bUnsolvedOnly = true;
        const std::vector<int32_t> found = t.bFound ? std::vector<int32_t>{1, 2, 3, 5} : std::vector<int32_t>{1, 2, 5};
        EXPECT_EQ(Search(map, c), found) << (int)t.Partial << (int)t.Complete;
    }
    // The tick survives the dialog's boxes, and the search says what it looked for.
    const TProblemMap map = Fixture();
    TFindCriteria c;
    c.bUnsolvedOnly = true;
    TFindCriteria read;
    std::wstring refusal;
    ASSERT_TRUE(ReadFindDialogInput(FindCriteriaToDialogInput(c), read, refusal));
    EXPECT_TRUE(read.bUnsolvedOnly);
    TFindState state;
    SearchProblems(map, c, false, state, nullptr, "");
    ASSERT_EQ(state.CriteriaLines.size(), 1u);
    EXPECT_EQ(WideToAnsi(state.CriteriaLines[0]).rfind("Search for unsolved problems only", 0), 0u);
}

// A solve records its result on its own thread while the window may search: the marks are read under the
// register's lock, so a find that comes while a record is written waits for the whole record.
TEST(ProblemSearch, UnsolvedOnlyWaitsForARecordBeingWritten)
{
    const TProblemMap map = Fixture();
    TChessboardRegister<bool>& solved = *map.at(3)->SolvedProblemRegister;
    std::atomic<bool> bRead{false};
    std::vector<int32_t> found;
    std::thread finder;
    {
        TExclusiveSpinLockGuard recording(solved.Lock);
        finder = std::thread([&] {
            TFindCriteria c;
            c.bUnsolvedOnly = true;
            found = Search(map, c);
            bRead = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(bRead.load()) << "the find read the marks while the record was written";
        solved.Summary.HasCompleteResult = 1;
    }
    finder.join();
    EXPECT_EQ(found, (std::vector<int32_t>{1, 2, 5}));
}

TEST(ProblemSearch, FindNextMovesAmongTheProblemsFound)
{
    const TProblemMap map = Fixture();
    TFindState state;
    SearchProblems(map, Text(L"o"), false, state, nullptr, "");
    ASSERT_EQ(state.FoundIds, (std::vector<int32_t>{1, 2, 3, 5}));
    EXPECT_EQ(state.Current, 1) << "the first problem found is the current member";
    TFindStep step = FindNextProblem(state, 2, true, false, false);
    EXPECT_TRUE(step.bMove);
    EXPECT_EQ(step.Target, 1);
    EXPECT_EQ(WideToAnsi(step.Status), "Found problems that match criteria: 4 (use F3/Shift+F3 to navigate to next/previous matching problem)");
    // The number shown counts the steps from a found problem to its neighbour; a step from a problem that was
    // not found (the user went there meanwhile) goes to the nearest found one and leaves the count.
    struct TCase {
        int32_t Current;
        bool bPrevious;
        int32_t Target;   // 0: none
        size_t Shown;     // "Problem n of 4" afterwards (the index + 1)
    };
    const TCase cases[] = {
        {1, false, 2, 2}, {2, false, 3, 3}, {3, true, 2, 2}, {3, false, 5, 3},
        {4, false, 5, 3}, {4, true, 3, 3}, {5, false, 0, 3}, {1, true, 0, 3}, {5, true, 3, 2},
    };
    for (const TCase& c : cases) {
        step = FindNextProblem(state, c.Current, false, c.bPrevious, false);
        EXPECT_EQ(step.bMove, c.Target != 0) << c.Current << (c.bPrevious ? " previous" : " next");
        if (c.Target) {
            EXPECT_EQ(step.Target, c.Target) << c.Current;
            EXPECT_EQ(WideToAnsi(step.Status), "Problem " + std::to_string(c.Shown) + " of 4 that match criteria") << c.Current;
        } else {
            // Past either end: nothing moves, the criteria are told, the count stays.
            ASSERT_EQ(step.Messages.size(), 1u);
            EXPECT_EQ(WideToAnsi(step.Messages[0]),
                      "No problem found that matches search criteria\n\nSearch for problems by FEN or with description containing: o\n");
        }
        EXPECT_EQ(state.Index + 1, c.Shown) << c.Current;
    }
    // The similar note comes once.
    SearchProblems(map, Text(L"8/8/8/8/R7/2k5/8/4KR2"), false, state, nullptr, "");
    EXPECT_EQ(WideToAnsi(FindNextProblem(state, 1, true, false, false).Messages.at(0)), "Only similar positions found");
    EXPECT_TRUE(FindNextProblem(state, 2, false, false, false).Messages.empty());
    // A search without a hit leaves no current member.
    SearchProblems(map, Text(L"no such description"), false, state, nullptr, "");
    EXPECT_TRUE(state.FoundIds.empty());
    EXPECT_FALSE(state.Current.has_value());
}

// Every text the find shows has its own form in each of the three languages.
TEST(ProblemSearch, TextsInTheThreeLanguages)
{
    const TGlobalGuard language(LanguageId);
    const TProblemMap map = Fixture();
    struct TTexts {
        std::wstring Refusal, FenRefusal, Criteria, Status, None;
    };
    const auto texts = [&](int language) {
        LanguageId = language;
        TTexts t;
        TFindDialogInput in = FindCriteriaToDialogInput(TFindCriteria{});
        in.Men[MC_BLACK_PAWNS] = {L"5", L"2"};
        TFindCriteria read;
        EXPECT_FALSE(ReadFindDialogInput(in, read, t.Refusal));
        in = FindCriteriaToDialogInput(TFindCriteria{});
        in.FenText = L"8/8/8/8/8/8/8/8 w - - 0 1";
        EXPECT_FALSE(ReadFindDialogInput(in, read, t.FenRefusal));
        TFindCriteria c = Text(L"o");
        c.Mate = {2, 3};
        c.bBlackKingOnEdge = true;
        TFindState state;
        SearchProblems(map, c, true, state, nullptr, "");
        for (const std::wstring& line : state.CriteriaLines) t.Criteria += line + L"|";
        SearchProblems(map, Text(L"o"), false, state, nullptr, "");
        t.Status = FindNextProblem(state, 1, false, false, false).Status;
        t.None = FindNextProblem(state, 5, false, false, false).Messages.at(0);
        return t;
    };
    const TTexts polish = texts(0), english = texts(1), ukrainian = texts(2);
    EXPECT_EQ(WideToAnsi(english.Refusal), "Improper number of black pawns on chessboard.");
    EXPECT_EQ(english.Criteria, L"Similar positions only|Search for problems by FEN or with description containing: o|"
                                L"Search by stipulation (num.of moves) : from #2 to #3|Search positions when black king on band only|");
    EXPECT_EQ(ukrainian.Refusal, L"Неправильна кількість чорних пішаків на шахівниці.");
    EXPECT_EQ(ukrainian.Status, L"Задача 2 з 4, що відповідають критеріям");
    const auto differ = [](const std::wstring& a, const std::wstring& b, const std::wstring& c) { return a != b && b != c && a != c; };
    EXPECT_TRUE(differ(polish.Refusal, english.Refusal, ukrainian.Refusal));
    EXPECT_TRUE(differ(polish.FenRefusal, english.FenRefusal, ukrainian.FenRefusal));
    EXPECT_TRUE(differ(polish.Status, english.Status, ukrainian.Status));
    EXPECT_TRUE(differ(polish.None, english.None, ukrainian.None));
    // Each criteria line in its own language (the find text itself, "o", is the same in all three).
    EXPECT_TRUE(differ(polish.Criteria, english.Criteria, ukrainian.Criteria));
    EXPECT_EQ(ukrainian.Criteria.find(L"Search"), std::wstring::npos) << WideToAnsi(ukrainian.Criteria);
}

}  // namespace

namespace {

// The heuristics box: every named bit in rising order, the edge heuristic and FindForcedMate each as three
// entries at their place; the entries decode to the criteria they stand for, and a typed name is its plain bit.
TEST(ProblemSearch, HeuristicEntriesAndTheirCriteria)
{
    const std::vector<TFindHeuristicEntry> entries = FindHeuristicEntries();
    std::vector<std::wstring> texts;
    for (const TFindHeuristicEntry& e : entries) texts.push_back(e.Text);
    const auto at = [&](const wchar_t* text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    ASSERT_LT(at(L"SH_KEEPKINGONTHEEDGE"), (long)texts.size());
    EXPECT_EQ(at(L"SH_DONTLETKINGMOVE") + 1, at(L"SH_DONTLETKINGMOVE with exceptions"));
    EXPECT_EQ(at(L"SH_DONTLETKINGMOVE with exceptions") + 1, at(L"SH_KEEPKINGONTHEEDGE"));
    EXPECT_LT(at(L"SH_AREKINGSNEAR"), at(L"SH_DONTLETKINGMOVE"));
    EXPECT_EQ(at(L"SH_FINDFORCEDMATE without other heuristics") + 2, at(L"SH_FINDFORCEDMATE partially with other heuristics"));
    for (const std::wstring& text : texts) EXPECT_NE(text[0], L'.');

    struct TCase {
        uint32_t Data;
        TFindHeuristic Expected;
    };
    const TCase cases[] = {
        {4, {SH_KEEPKINGONTHEEDGE, kFindAnyVerify, 0}}, {5, {SH_KEEPKINGONTHEEDGE, kFindAnyVerify, 1}},
        {6, {SH_KEEPKINGONTHEEDGE, kFindAnyVerify, 2}}, {512, {SH_FINDFORCEDMATE, 0, kFindAnyEdge}},
        {513, {SH_FINDFORCEDMATE, 1, kFindAnyEdge}},    {511, {SH_FINDFORCEDMATE, 255, kFindAnyEdge}},
        {SH_SAVEQUEENROOK, {SH_SAVEQUEENROOK, kFindAnyVerify, kFindAnyEdge}},
        {SH_ZUGZWANG, {SH_ZUGZWANG, kFindAnyVerify, kFindAnyEdge}},
    };
    for (const TCase& c : cases) EXPECT_EQ(DecodeFindHeuristicEntry(c.Data), c.Expected) << c.Data;
    for (const TFindHeuristicEntry& e : entries) EXPECT_NE(DecodeFindHeuristicEntry(e.Data).Bit, 0u) << WideToAnsi(e.Text);
    // Every entry chosen in the box is its criterion through the dialog's reading, SH_ZUGZWANG (the top bit of
    // the word) included, and asks for the heuristic search.
    bool bZugzwang = false;
    for (const TFindHeuristicEntry& e : entries) {
        TFindDialogInput chosen;
        chosen.HeuristicEntry = e.Data;
        TFindCriteria read;
        std::wstring refusal;
        ASSERT_TRUE(ReadFindDialogInput(chosen, read, refusal)) << WideToAnsi(refusal);
        EXPECT_EQ(read.Heuristic, DecodeFindHeuristicEntry(e.Data)) << WideToAnsi(e.Text);
        EXPECT_TRUE(NeedsHeuristicAnalysis(read)) << WideToAnsi(e.Text);
        bZugzwang = bZugzwang || read.Heuristic.Bit == SH_ZUGZWANG;
    }
    EXPECT_TRUE(bZugzwang) << "SH_ZUGZWANG is an entry of the box";

    TFindDialogInput in;
    std::wstring refusal;
    TFindCriteria c;
    in.HeuristicText = L"SH_KEEPKINGONTHEEDGE";
    in.bIncludeRelaxed = true;
    ASSERT_TRUE(ReadFindDialogInput(in, c, refusal));
    EXPECT_EQ(c.Heuristic, (TFindHeuristic{SH_KEEPKINGONTHEEDGE, kFindAnyVerify, kFindAnyEdge}));
    EXPECT_TRUE(c.bIncludeRelaxed);
    in.HeuristicText = L"SH_NOSUCHTHING";
    ASSERT_TRUE(ReadFindDialogInput(in, c, refusal));
    EXPECT_EQ(c.Heuristic.Bit, 0u);
    EXPECT_FALSE(c.bIncludeRelaxed) << "the tick means nothing without a heuristic search";
    EXPECT_FALSE(NeedsHeuristicAnalysis(c));
    in.HeuristicEntry = 5;
    ASSERT_TRUE(ReadFindDialogInput(in, c, refusal));
    EXPECT_EQ(c.Heuristic, DecodeFindHeuristicEntry(5));
    // The heuristic is not kept for the next opening; forced safe mode is.
    c.bForcedSafeModeOnly = true;
    const TFindDialogInput again = FindCriteriaToDialogInput(c);
    EXPECT_FALSE(again.HeuristicEntry.has_value());
    EXPECT_TRUE(again.bForcedSafeModeOnly);
}

// The search by the heuristics the engine chooses (here forced on the problems, as a problem file may) and by
// forced safe mode: the choice runs on each problem's start board, a problem of three plies gets none, the
// edge variant counts, and the log names each problem found with its relaxation chain.
TEST(ProblemSearch, ByTheHeuristicsTheEngineChooses)
{
    TProblemMap map;
    AddProblem(map, 1, "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, L"edge");
    AddProblem(map, 2, "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, L"save, safe");
    AddProblem(map, 3, "8/8/8/8/R7/2k5/8/4K1R1 w - - 0 1", 2, L"too short to choose");
    map[1]->ForcedHeuristics = SH_KEEPKINGONTHEEDGE;
    map[2]->ForcedHeuristics = SH_SAVEQUEENROOK;
    map[3]->ForcedHeuristics = SH_SAVEQUEENROOK;
    map[2]->OptionFlags |= PO_SAFEMODE;
    TFindCriteria c;
    c.Heuristic = DecodeFindHeuristicEntry(SH_SAVEQUEENROOK);
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{2}));
    c.Heuristic = TFindHeuristic{SH_KEEPKINGONTHEEDGE, kFindAnyVerify, kFindAnyEdge};
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{1}));
    // The edge rule comes in one variant: exactly one of its three entries finds the problem.
    int variants = 0;
    for (const int entry : {4, 5, 6}) {
        c.Heuristic = DecodeFindHeuristicEntry(entry);
        const std::vector<int32_t> found = Search(map, c);
        EXPECT_TRUE(found.empty() || found == (std::vector<int32_t>{1})) << entry;
        variants += !found.empty();
    }
    EXPECT_EQ(variants, 1);
    c.Heuristic = TFindHeuristic{};
    c.bForcedSafeModeOnly = true;
    EXPECT_EQ(Search(map, c), (std::vector<int32_t>{2}));

    TTempProgramFolder folder;
    const std::string log = (folder.Path() / "SearchProblems.log").string();
    TProblemSearchHooks hooks;
    hooks.HeuristicsLogPath = (folder.Path() / "SearchHeuristics.log").string();
    std::vector<std::pair<double, u32>> progress;
    hooks.Progress = [&](double fraction, u32 found) { progress.emplace_back(fraction, found); };
    c.bForcedSafeModeOnly = false;
    c.Heuristic = DecodeFindHeuristicEntry(SH_SAVEQUEENROOK);
    c.bIncludeRelaxed = true;
    TFindState state;
    SearchProblems(map, c, false, state, nullptr, log, &hooks);
    EXPECT_EQ(state.FoundIds, (std::vector<int32_t>{2}));
    // Text files: the Windows build writes its line ends as CR LF.
    const auto lines = [](const std::filesystem::path& path) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
        return bytes;
    };
    std::string text = lines(log);
    EXPECT_EQ(text.rfind("2\n\t", 0), 0u) << text;
    EXPECT_NE(text.find("SH_SAVEQUEEN/ROOK"), std::string::npos) << text;
    EXPECT_EQ(lines(hooks.HeuristicsLogPath), "1\n2\n3\n") << "each problem analysed, named before its analysis";
    // The progress is told at the first visit (and then every ten): one of three problems visited, none found.
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_DOUBLE_EQ(progress[0].first, 1.0 / 3.0);
    EXPECT_EQ(progress[0].second, 0u);
    const auto& criteria = state.CriteriaLines;
    EXPECT_NE(std::find(criteria.begin(), criteria.end(), L"Search by the following heuristics: SH_SAVEQUEEN/ROOK"), criteria.end());
}

// The choice of a find starts from what a solve starts from: what the problem's last solve or the heuristics
// dialog left behind (the relaxation switched off in the start board's search state, the safe mode of a solve
// run in safe mode) changes nothing of what the find reports. The choice runs as a solve's does: it takes the
// one-shot request for the heuristics dialog and asks the problem's callback.
int ChoiceQuestions = 0;
bool AnswerChoiceQuestion(TChessboard&, u8, const TMove*)
{
    ++ChoiceQuestions;
    return true;
}

TEST(ProblemSearch, TheChoiceOfAFindStartsAsASolvesDoes)
{
    const TGlobalGuard quickMode(EngineSettings.QuickMode, true);
    const TGlobalGuard prompt(EngineSettings.PromptHeuristics, false);
    const TGlobalGuard once(EngineSettings.PromptHeuristicsOnce, false);
    struct TChain {
        TProblemHeuristics First;
        std::vector<u32> Steps;
    };
    const auto analyse = [](TProblemContext& problem) {
        TChain chain;
        chain.First = AnalyseProblemHeuristics(problem, true);
        for (int i = 0; i < 50; ++i) {
            const TProblemRelaxStep step = RelaxProblemHeuristicsStep(problem);
            if (step.Heur == 0) break;
            chain.Steps.push_back(step.Heur);
        }
        return chain;
    };
    TProblemMap map;
    AddProblem(map, 1, "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, L"fresh");
    AddProblem(map, 2, "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, L"as a solve in safe mode and the dialog left it");
    // Heuristics the file forces on the problems, which the relaxation loosens step by step.
    for (const auto& [id, problem] : map) problem->ForcedHeuristics = SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK;
    const TChain fresh = analyse(*map[1]);
    ASSERT_NE(fresh.First.Heur, 0u);
    ASSERT_FALSE(fresh.Steps.empty()) << "the choice relaxes";
    EXPECT_FALSE(fresh.First.bForcedSafeMode);

    TProblemContext& used = *map[2];
    used.StartBoard->PlyStack->SearchState.Data.bRelaxationEnabled = 0;
    used.SafeMode = 1;
    used.SolveState.RequestStop();
    EngineSettings.PromptHeuristicsOnce = true;
    used.AskHeuristicsCallback = &AnswerChoiceQuestion;
    ChoiceQuestions = 0;
    const TChain again = analyse(used);
    EXPECT_EQ(again.First.Heur, fresh.First.Heur);
    EXPECT_FALSE(again.First.bForcedSafeMode);
    EXPECT_EQ(again.Steps, fresh.Steps);
    EXPECT_EQ(ChoiceQuestions, 1) << "the problem's callback is asked";
    EXPECT_FALSE(EngineSettings.PromptHeuristicsOnce.load()) << "the one-shot request is taken";
    EXPECT_EQ(used.AskHeuristicsCallback, &AnswerChoiceQuestion);
    EXPECT_FALSE(used.SolveState.IsStopped()) << "the stop state is run";
    EXPECT_NE(used.SolveState.StopRequested.load(), 0) << "the user's stop flag stays";
}

// What the window sees of a heuristic search: before its analysis each problem forgets the moves taken back
// and shows its start board (the analysis plays on the start board's ply stack, where the later positions
// lie); a search for forced safe mode judges as in quick mode whatever the option says, and gives the option
// back on every way out; the heuristics log names a problem before its progress is told.
struct TWindowSeen {
    std::vector<int32_t> Forgotten, Shown;
};
TWindowSeen WindowSeen;

TEST(ProblemSearch, AHeuristicSearchShowsEachStartBoardAndHoldsQuickMode)
{
    TProblemMap map;
    AddProblem(map, 1, "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, L"edge");
    AddProblem(map, 2, "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, L"save, safe");
    AddProblem(map, 3, "8/8/8/8/R7/2k5/8/4K1R1 w - - 0 1", 2, L"too short to choose");
    map[2]->OptionFlags |= PO_SAFEMODE;
    TChessboard later = *map[1]->StartBoard;
    map[1]->DisplayedBoard = &later;
    TFindCriteria c;
    c.bForcedSafeModeOnly = true;
    {
        // Without a window only the problem's own displayed board changes.
        TFindState state;
        SearchProblems(map, c, false, state, nullptr, "");
        EXPECT_EQ(map[1]->DisplayedBoard, map[1]->StartBoard);
    }

    struct THooksBack {
        const TSolvingWindowHooks Saved = GetSolvingWindowHooks();
        ~THooksBack() { InstallSolvingWindowHooks(Saved); }
    } hooksBack;
    TSolvingWindowHooks window = hooksBack.Saved;
    WindowSeen = {};
    window.ForgetRedoMoves = [](int32_t id) { WindowSeen.Forgotten.push_back(id); };
    window.ShowStartBoard = [](TProblemContext& problem) { WindowSeen.Shown.push_back(problem.Id); };
    InstallSolvingWindowHooks(window);
    const TGlobalGuard quickMode(EngineSettings.QuickMode, false);
    TTempProgramFolder folder;
    TProblemSearchHooks hooks;
    hooks.HeuristicsLogPath = (folder.Path() / "SearchHeuristics.log").string();
    std::vector<std::pair<bool, std::string>> progress;
    hooks.Progress = [&](double, u32) {
        std::string log;
        EXPECT_TRUE(ReadWholeFile(hooks.HeuristicsLogPath, log));
        log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
        progress.emplace_back(EngineSettings.QuickMode.load(), log);
    };
    TFindState state;
    SearchProblems(map, c, false, state, nullptr, "", &hooks);
    EXPECT_EQ(state.FoundIds, (std::vector<int32_t>{2})) << "with quick mode off every problem would run in safe mode";
    EXPECT_FALSE(EngineSettings.QuickMode) << "the option is given back";
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_TRUE(progress[0].first) << "quick mode holds while the search runs";
    EXPECT_EQ(progress[0].second, "1\n") << "the problem is named before the progress is told";
    EXPECT_EQ(WindowSeen.Forgotten, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(WindowSeen.Shown, (std::vector<int32_t>{1, 2, 3}));
    // A bad expression throws out of the search: the option comes back all the same.
    c.FindText = L"(";
    c.bRegularExpression = true;
    EXPECT_THROW(SearchProblems(map, c, false, state, nullptr, "", &hooks), std::regex_error);
    EXPECT_FALSE(EngineSettings.QuickMode);
}

}  // namespace

// A FEN pasted into the find text with blanks around it is searched without them; other texts keep theirs.
TEST(ProblemSearch, FindTextKeepsItsBlanksUnlessItIsAFen)
{
    const std::wstring fen = L"8/8/8/8/8/8/8/K1k4R w - - 0 1";
    EXPECT_EQ(NormaliseFindText(L" " + fen + L"  "), fen);
    EXPECT_EQ(NormaliseFindText(fen + L" "), fen);
    EXPECT_EQ(NormaliseFindText(fen), fen);
    EXPECT_EQ(NormaliseFindText(L" mate "), L" mate ") << "not a FEN: the blanks are part of the search";
    EXPECT_EQ(NormaliseFindText(L"   "), L"   ");
    EXPECT_EQ(NormaliseFindText(L""), L"");
    TFindDialogInput in = FindCriteriaToDialogInput(TFindCriteria{});
    in.FindText = L" " + fen;
    TFindCriteria read;
    std::wstring refusal;
    ASSERT_TRUE(ReadFindDialogInput(in, read, refusal));
    EXPECT_EQ(read.FindText, L" " + fen) << "stored as typed: the search itself drops the blanks";
}
