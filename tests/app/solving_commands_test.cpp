// The portable side of the window's solving and tool commands: the conversion between mate and self-mate
// stipulations, the position-id report, the regression test's log and lines, and the checks of the
// register-save and sort-indications dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/program/PositionIdText.h"
#include "app/program/ProblemTypeChange.h"
#include "app/program/RegressionTestLog.h"
#include "core/ChessboardId.h"
#include "core/MoveText.h"
#include "platform/Files.h"
#include "platform/TextUtils.h"
#include "problems/FenReader.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "solving/dialogs/SolvingDialogsLogic.h"
#include "tests/app/TempFolder.h"
#include "tests/registers/RegisterTestSupport.h"

namespace {

// Builds a problem with Id 1 whose start board holds the FEN and whose stipulation is a mate in
// the given number of moves. The stipulation comes first, because the board's two ply counters are
// copied from the resulting Plies. A FEN that does not parse is reported as a failure, but the
// problem is still returned.
std::unique_ptr<TProblemContext> ProblemFromFen(const char* fen, int moves)
{
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = 1;
    problem->SetStipulation((i16)moves);
    TChessboard& board = *problem->StartBoard;
    board.PliesLeft = board.RootPliesLeft = problem->Plies;
    bool restricted = false, enPassant = false;
    EXPECT_TRUE(ParseFEN(board, fen, restricted, enPassant)) << fen;
    // The displayed board and the start board are one object here, so a change through either
    // pointer shows in both.
    problem->DisplayedBoard = problem->StartBoard;
    return problem;
}

TMove M(const char* text)
{
    // Value-initialised, so that no field is left indeterminate whatever the parser sets. The
    // parser's result is not looked at: a mistyped move is not reported here.
    TMove move{};
    String2Move(move, text, true);
    return move;
}

// ---- problem type ----

TEST(ProblemTypeCommands, MateAndSelfmateStipulationsConvertBothWays)
{
    struct Case {
        u8 fromType;
        int moves;     // SetStipulation's n: the mate in n the problem starts as
        u8 toType;
        u16 plies;     // stipulation plies afterwards
        u16 shown;     // ply counts of the shown board afterwards
        // The expected return value: true only in the rows where the stipulation passes between
        // mate and self-mate.
        bool bConverted;
    };
    // A mate in n takes 2n - 1 plies, a self-mate in n takes 2n + 1, because Black's mating move
    // comes after White's last. For n = 3 that is 5 and 7, for n = 1 it is 1 and 3.
    const Case cases[] = {
        {PT_MATE, 3, PT_SELFMATE, 7, 7, true},    // mate in 3 (5 plies) -> self-mate in 3
        {PT_MATE, 1, PT_SELFMATE, 3, 3, true},    // mate in 1 -> self-mate in 1
        {PT_SELFMATE, 3, PT_MATE, 5, 5, true},    // stored self-mate of 7 plies -> mate in 3
        {PT_MATE, 3, PT_MATE, 5, 5, false},       // nothing to convert
        {PT_SELFMATE, 3, PT_SELFMATE, 7, 7, false},
    };
    for (const Case& c : cases) {
        // The types are cast to int because a byte-sized type would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "type " << (int)c.fromType << " -> " << (int)c.toType);
        auto problem = ProblemFromFen("4k3/8/4K3/8/8/8/8/7R w - - 0 1", c.moves);
        // ProblemFromFen only builds mates, so the self-mate rows are restated here. It has given
        // the board 2 * 3 - 1 = 5 plies; the row without a conversion still expects 7 on the shown
        // board at the end.
        if (c.fromType == PT_SELFMATE) {
            problem->SetSelfmateStipulation((i16)c.moves);
            problem->Type = PT_SELFMATE;
        }
        TChessboard& shown = *problem->StartBoard;
        EXPECT_EQ(ChangeProblemType(*problem, &shown, c.toType), c.bConverted);
        EXPECT_EQ(problem->Type, c.toType);
        EXPECT_EQ(problem->Plies, c.plies);
        EXPECT_EQ(problem->StipulationPlies, c.plies);
        EXPECT_EQ(shown.PliesLeft, c.shown);
        EXPECT_EQ(shown.RootPliesLeft, c.shown);
    }
}

TEST(ProblemTypeCommands, ThereAndBackGivesTheMateBack)
{
    // The plies go 5, 7, 5: the number of moves, 3, has to survive both conversions.
    auto problem = ProblemFromFen("4k3/8/4K3/8/8/8/8/7R w - - 0 1", 3);
    ChangeProblemType(*problem, problem->StartBoard, PT_SELFMATE);
    ChangeProblemType(*problem, problem->StartBoard, PT_MATE);
    EXPECT_EQ(problem->Plies, 5);
    EXPECT_EQ(problem->StartBoard->PliesLeft, 5);
}

TEST(ProblemTypeCommands, AConversionEmptiesTheTemporaryRegisterAndNoConversionKeepsIt)
{
    auto problem = ProblemFromFen("4k3/8/4K3/8/8/8/8/7R w - - 0 1", 3);
    TAggregatedTemporaryChessboardRegister& reg = *problem->TemporaryRegister;
    PrepareRegister(reg);
    reg.Add(3, MakePosition(1).data(), 0, 0);
    // Without a stored entry the count of zero at the end would prove nothing.
    ASSERT_GT(reg.GetElementsCount(), 0u);
    // The call that converts nothing comes first, while the entry is still there to be lost.
    ChangeProblemType(*problem, problem->StartBoard, PT_MATE);
    EXPECT_GT(reg.GetElementsCount(), 0u) << "no conversion, the register stays";
    ChangeProblemType(*problem, problem->StartBoard, PT_SELFMATE);
    EXPECT_EQ(reg.GetElementsCount(), 0u);
}

TEST(ProblemTypeCommands, TheGameTypeKeepsItsStipulation)
{
    auto problem = ProblemFromFen("4k3/8/4K3/8/8/8/8/7R w - - 0 1", 3);
    problem->Type = PT_GAME;
    // A game's length is set by hand over the mate in 3, in both ply fields of the problem.
    problem->Plies = problem->StipulationPlies = GamePlies;
    // The return value tells whether the stipulation was converted, not whether the type changed:
    // it is false here, yet the type becomes self-mate. There is no shown board to update, so null
    // is passed.
    EXPECT_FALSE(ChangeProblemType(*problem, nullptr, PT_SELFMATE));
    EXPECT_EQ(problem->Type, PT_SELFMATE);
    EXPECT_EQ(problem->Plies, GamePlies);
}

// ---- position id ----

TEST(PositionIdCommand, ReportNamesTheIdItsFileNameAndTheFen)
{
    auto problem = ProblemFromFen("4k3/8/4K3/8/8/8/8/7R w - - 0 1", 2);
    TChessboardId id;
    id.FromChessboard(problem->StartBoard->Fields);
    const std::string text = ToAlphanum6(id);
    const std::string fen = "4k3/8/4K3/8/8/8/8/7R w - - 0 1";

    // The second argument selects the language; in this test 1 is English, 2 Ukrainian and 0
    // Polish.
    const std::string english = BuildPositionIdReport(problem->StartBoard->Fields, 1, &fen);
    // The expected text uses the same id helpers as the test's own setup, so this checks the
    // layout of the report. That the id stands for the right position is checked by reading it
    // back in the next test.
    EXPECT_EQ(english, " Id: " + text + "\n Id (as a unique file name): " + text + "." + MakeLetterCaseMark(text) + "\n FEN code: " + fen);
    // Only Polish has a wording of its own; Ukrainian reads the English line.
    EXPECT_EQ(BuildPositionIdReport(problem->StartBoard->Fields, 2, &fen), english);
    EXPECT_NE(BuildPositionIdReport(problem->StartBoard->Fields, 0, &fen).find("\n Id (jako unikalna nazwa pliku): "), std::string::npos);
    // A hovered thread line gives no FEN.
    EXPECT_EQ(BuildPositionIdReport(problem->StartBoard->Fields, 1, nullptr).find("FEN"), std::string::npos);
}

TEST(PositionIdCommand, TheIdTextReadsBackToThePosition)
{
    auto problem = ProblemFromFen("r3k2r/pp6/8/3Q4/8/8/5PPP/4K2R w - - 0 1", 2);
    const std::string report = BuildPositionIdReport(problem->StartBoard->Fields, 1, nullptr);
    // The id starts after " Id: ", which is 5 characters long, and ends at the first line break;
    // the length is therefore the break's position less 5.
    const std::string text = report.substr(5, report.find('\n') - 5);
    u8 fields[64] = {};
    // An assertion, because comparing the 64 squares makes no sense when the text was not parsed.
    ASSERT_TRUE(ParsePositionIdText(fields, text.c_str()));
    for (int square = 0; square < 64; ++square) EXPECT_EQ(fields[square], problem->StartBoard->Fields[square]) << square;
}

// One unknown value among otherwise zero squares must raise an exception rather than yield an id
// for some other position. The type of the exception is left open.
TEST(PositionIdCommand, ABoardWithAForeignByteIsRefusedWithAnError)
{
    u8 fields[64] = {};
    fields[10] = 0x3F;
    EXPECT_ANY_THROW(BuildPositionIdReport(fields, 1, nullptr));
}

// ---- regression-test log ----

// The log is a text file: Windows writes its line ends as CR LF.
std::string LogText(const std::filesystem::path& path)
{
    std::string bytes, text;
    // A file that cannot be read fails with its path and leaves an empty text, so the comparison
    // in the caller usually fails as well.
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    for (char c : bytes)
        if (c != '\r') text += c;
    return text;
}

TEST(RegressionTestLog, RotationKeepsOneBackupAndStartsAFreshLog)
{
    TTempProgramFolder folder;
    const auto log = folder.Path() / kRegressionTestLogName;
    const auto backup = folder.Path() / kRegressionTestBackupName;
    // This line and the rotation after it create a backup, so that the later rotation meets an
    // existing one and has to replace it.
    AppendRegressionTestLine(folder.Path(), "old backup\n");
    ASSERT_TRUE(RotateRegressionTestLog(folder.Path()));
    AppendRegressionTestLine(folder.Path(), "first line\n");
    AppendRegressionTestLine(folder.Path(), "second line\n");
    // The line written before the rotation is gone from here; only the two lines written since are
    // in the new log.
    EXPECT_EQ(LogText(log), "first line\nsecond line\n");

    // After this rotation the log itself is absent until the next line is appended.
    EXPECT_TRUE(RotateRegressionTestLog(folder.Path()));
    EXPECT_FALSE(DoesFileExist(log));
    EXPECT_EQ(LogText(backup), "first line\nsecond line\n") << "the older backup is replaced";

    // Without a log the old backup still goes: a test's backup is always the log before it.
    EXPECT_TRUE(RotateRegressionTestLog(folder.Path()));
    EXPECT_FALSE(DoesFileExist(backup));
}

TEST(RegressionTestLog, LinesOfTheRuns)
{
    TRegressionRun run;
    run.SolvingMode = 1;
    run.Threads = 1;
    run.ProblemId = 7;
    run.ElapsedMs = 1234;
    // White rook a1, knight b1 against a black figure on d2.
    run.StartFields[0] = FC_WHITE | FT_ROOK;
    // Squares count along the ranks from a1 = 0, so d2 is 8 * 1 + 3 = 11 and b1 is 1.
    run.StartFields[11] = FC_BLACK | FT_KNIGHT;
    run.StartFields[1] = FC_WHITE | FT_KNIGHT;

    // No stated answer gives the "Prob." form, which lists what was found; an empty key list reads
    // "No solution".
    EXPECT_EQ(FormatRegressionTestLine(run), "[SnglSolution, 1thrd(s)] Prob.#7 M0 No solution (1234 msec).\n");
    run.KeyMoves = {M("a1-a8"), M("b1-d2")};
    // The piece letters and the capture sign come from StartFields: square 11 is occupied, so
    // b1-d2 is written Nb1:d2.
    EXPECT_EQ(FormatRegressionTestLine(run), "[SnglSolution, 1thrd(s)] Prob.#7 M0 Ra1-a8, Nb1:d2 (1234 msec).\n");

    run.SolvingMode = 2;
    run.bMirrored = true;
    // With a stated answer the line changes from "Prob." to "Test" and gives a judgement instead
    // of the keys.
    run.bHasExpected = true;
    run.Expected = {M("b1-d2"), M("a1-a8")};
    EXPECT_EQ(FormatRegressionTestLine(run), "[AllSolutions, 1thrd(s)] Test #7 M1 ok (1234 msec).\n") << "the order does not matter";

    run.Expected = {M("a1-a8"), M("e7-e8Q")};
    // The failure lists show bare squares without piece letters, and the time is left out. The
    // numbered list begins with a line break of its own, hence the empty line after each heading.
    EXPECT_EQ(FormatRegressionTestLine(run),
              "[AllSolutions, 1thrd(s)] Test #7 M1 failed:\n\tfound:\n\n1. a1-a8\n2. b1-d2\n\tshould be:\n\n1. a1-a8\n2. e7-e8Q\n");
    // With no keys the found list is just its opening line break. The keys stay empty from here
    // on, so they disagree with the stated answer in all the checks that follow.
    run.KeyMoves.clear();
    EXPECT_EQ(FormatRegressionTestLine(run), "[AllSolutions, 1thrd(s)] Test #7 M1 failed:\n\tfound:\n\n\tshould be:\n\n1. a1-a8\n2. e7-e8Q\n");

    // The order of White's first moves decides before the keys: a failed order fails the run, a checked
    // order alone (ONLY) passes it whatever keys were found.
    run.bExpectedSortWhiteMoves = true;
    // A non-empty text means that the order check failed; it is appended to the line as it stands.
    run.SortCheckText = "ExpectedSortWhiteMoves failed: move 2";
    EXPECT_EQ(FormatRegressionTestLine(run), "[AllSolutions, 1thrd(s)] Test #7 M1 failed: ExpectedSortWhiteMoves failed: move 2\n");
    run.bExpectedSortWhiteMovesOnly = true;
    EXPECT_EQ(FormatRegressionTestLine(run), "[AllSolutions, 1thrd(s)] Test #7 M1 failed: ExpectedSortWhiteMoves failed: move 2\n");
    run.SortCheckText.clear();
    // The keys still disagree, so this "ok" can only come from the ONLY flag with an empty
    // order-check text.
    EXPECT_EQ(FormatRegressionTestLine(run), "[AllSolutions, 1thrd(s)] Test #7 M1 ok (1234 msec) - ExpectedSortWhiteMovesOnly.\n");
    run.bExpectedSortWhiteMovesOnly = false;
    EXPECT_EQ(FormatRegressionTestLine(run), "[AllSolutions, 1thrd(s)] Test #7 M1 failed:\n\tfound:\n\n\tshould be:\n\n1. a1-a8\n2. e7-e8Q\n")
        << "a passed order leaves the keys to decide";
}

TEST(RegressionTestLog, WithoutAStatedAnswerTheMainVariantDecides)
{
    TRegressionRun run;
    run.bHasMainVariant = true;
    EXPECT_TRUE(RegressionRunAgrees(run)) << "an empty main variant agrees with anything";
    // Only the first move of the variant is compared with the keys; e8-e7 is the reply to it and
    // plays no part in the agreement.
    run.MainVariant = {M("a1-a8"), M("e8-e7")};
    run.KeyMoves = {M("a1-a8")};
    EXPECT_TRUE(RegressionRunAgrees(run));
    run.KeyMoves = {M("a1-a8"), M("b1-d2")};
    EXPECT_FALSE(RegressionRunAgrees(run)) << "a dual is no agreement";
    // A single key is not enough either: it has to be the variant's own first move.
    run.KeyMoves = {M("b1-d2")};
    EXPECT_FALSE(RegressionRunAgrees(run));
}

// A stated answer agrees only with as many keys as it names, each of them found; the order does not matter.
TEST(RegressionTestLog, AStatedAnswerAgreesWithTheSameKeysOnly)
{
    struct TCase {
        std::vector<const char*> Found;
        std::vector<const char*> Expected;
        bool bAgrees;
    };
    // The rows with a repeated key have equal counts, 2 and 2. Testing only that the found keys
    // are among the expected ones would accept {a1-a8, a1-a8} against {a1-a8, b1-d2}; testing only
    // the other direction would accept the row after it.
    const TCase cases[] = {
        {{"a1-a8", "b1-d2"}, {"b1-d2", "a1-a8"}, true},
        {{}, {}, true},
        {{"a1-a8", "a1-a8"}, {"a1-a8", "b1-d2"}, false},  // a key found twice and another missed
        {{"a1-a8", "b1-d2"}, {"a1-a8", "a1-a8"}, false},
        {{"a1-a8"}, {"a1-a8", "a1-a8"}, false},           // the counts differ
        {{"a1-a8", "a1-a8"}, {"a1-a8"}, false},
        {{"a1-a8", "b1-d2"}, {"a1-a8"}, false},
        {{"a1-a8"}, {"a1-a8", "b1-d2"}, false},
        {{}, {"a1-a8"}, false},
        {{"e7-e8Q"}, {"e7-e8N"}, false},                  // the promotion piece counts
    };
    for (const TCase& c : cases) {
        // A fresh run for each row, since the moves are appended to its lists.
        TRegressionRun run;
        run.bHasExpected = true;
        for (const char* move : c.Found) run.KeyMoves.push_back(M(move));
        for (const char* move : c.Expected) run.Expected.push_back(M(move));
        EXPECT_EQ(RegressionRunAgrees(run), c.bAgrees)
            << "found " << c.Found.size() << " key(s), expected " << c.Expected.size() << ", first found "
            << (c.Found.empty() ? "-" : c.Found[0]);
    }
}

// The GUI checks along a main variant never reach past its last move; GUICHECKBESTDEFENCE advances one move
// per step, so that its steps on White's moves are judged as continuations.
TEST(RegressionTestLog, GuiChecksFollowTheVariantAndStopAtItsEnd)
{
    using K = TGuiCheckKind;
    // Flags and Count are what the problem asks for, Length is the number of moves in the main
    // variant, and Steps are the expected checks with the index of the move each one concerns.
    struct TCase {
        u16 Flags;
        u16 Count;
        size_t Length;
        std::vector<TGuiCheckStep> Steps;
    };
    // The checks start at index 1, after the key move at index 0; odd indices are Black's
    // defences, even ones White's continuations. The last index is the smaller of 2 * Count and
    // Length - 1: Count 3 with Length 5 gives min(6, 4) = 4. A Count of 0 works like 1, and a
    // variant of one move leaves nothing to check.
    const TCase cases[] = {
        {PO_GUICHECK, 1, 3, {{K::BestDefence, 1}, {K::Continuation, 2}}},
        {PO_GUICHECK, 1, 9, {{K::BestDefence, 1}, {K::Continuation, 2}}},
        {PO_GUICHECK, 1, 2, {{K::BestDefence, 1}}},
        {PO_GUICHECK, 0, 3, {{K::BestDefence, 1}, {K::Continuation, 2}}},
        {PO_GUICHECK, 3, 5, {{K::BestDefence, 1}, {K::Continuation, 2}, {K::BestDefence, 3}, {K::Continuation, 4}}},
        {PO_GUICHECK, 2, 1, {}},
        {PO_GUICHECK | PO_GUICHECKBESTDEFENCE, 1, 3, {{K::BestDefence, 1}, {K::Continuation, 2}}},
        {PO_GUICHECKBESTDEFENCE, 1, 9, {{K::BestDefence, 1}, {K::Continuation, 2}}},
        {PO_GUICHECKBESTDEFENCE, 2, 9, {{K::BestDefence, 1}, {K::Continuation, 2}, {K::BestDefence, 3}, {K::Continuation, 4}}},
        {PO_GUICHECKBESTDEFENCE, 2, 3, {{K::BestDefence, 1}, {K::Continuation, 2}}},
        {PO_GUICHECKBESTDEFENCE, 1, 2, {{K::BestDefence, 1}}},
        {0, 3, 9, {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(PlanGuiChecks(c.Flags, c.Count, c.Length), c.Steps) << c.Flags << " " << c.Count << " " << c.Length;
    EXPECT_EQ(FormatGuiCheckFailure(K::BestDefence, "Kh8-g8", "Kh8-h7"), "Failed: Error in best defence:\n\nexpected Kh8-g8\nfound Kh8-h7\n");
    EXPECT_EQ(FormatGuiCheckFailure(K::Continuation, "Ra1-a8", "Qb1-b8"), "Failed: Error in auxMate:\n\nexpected Ra1-a8\nfound Qb1-b8\n");
}

TEST(RegressionTestLog, RequirementsSkipOrSolveForOneSolutionAndLostLinesAreTold)
{
    // The arguments are, in order: whether the Requires clause holds, whether all solutions are
    // wanted, and whether the AllSolutionsRequires clause holds. A failed first clause skips the
    // run.
    TRunRequirements r = DecideRunRequirements(false, true, true);
    EXPECT_TRUE(r.bSkip);
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"Requires clause not satisfied\n"}));
    // The second clause is milder: the run still takes place, but looks for one solution only.
    r = DecideRunRequirements(true, true, false);
    EXPECT_FALSE(r.bSkip);
    EXPECT_FALSE(r.bAllSolutions);
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"AllSolutionsRequires clause not satisfied\n"}));
    // All solutions were not wanted, so the failed clause costs nothing and no line is written.
    r = DecideRunRequirements(true, false, false);
    EXPECT_TRUE(r.Lines.empty());
    EXPECT_FALSE(r.bAllSolutions);
    EXPECT_TRUE(DecideRunRequirements(true, true, true).bAllSolutions);
    // The tablebase requirements, after the clauses.
    struct TTablebaseCase {
        u16 Flags;
        // The state before the call is part of the input, because the function changes a decision
        // already made by the clauses.
        bool bAtHand, bSkipBefore, bAllBefore;
        bool bSkip, bAll;
        std::vector<std::string> Lines;
    };
    // A missing tablebase skips the run when it is required outright, and leaves bAllSolutions as
    // it was. If it is required only for all solutions, the run is reduced to one solution. With
    // both flags set the skip decides and gives the only line.
    const TTablebaseCase tablebaseCases[] = {
        {PO_REQUIRESSYZYGY, false, false, true, true, true, {"RequiresSyzygy not satisfied\n"}},
        {PO_REQUIRESSYZYGY | PO_ALLSOLUTIONSREQUIRESSYZYGY, false, false, true, true, true, {"RequiresSyzygy not satisfied\n"}},
        {PO_ALLSOLUTIONSREQUIRESSYZYGY, false, false, true, false, false, {"AllSolutionsRequiresSyzygy not satisfied\n"}},
        {PO_REQUIRESSYZYGY, true, false, true, false, true, {}},
        {PO_ALLSOLUTIONSREQUIRESSYZYGY, true, false, true, false, true, {}},
        {0, false, false, true, false, true, {}},
        {PO_REQUIRESSYZYGY, false, true, true, true, true, {}},  // skipped already: one line is enough
    };
    for (const TTablebaseCase& c : tablebaseCases) {
        TRunRequirements t;
        t.bSkip = c.bSkipBefore;
        t.bAllSolutions = c.bAllBefore;
        ApplyTablebaseRequirement(t, c.Flags, c.bAtHand);
        EXPECT_EQ(t.bSkip, c.bSkip) << c.Flags << " " << c.bAtHand;
        EXPECT_EQ(t.bAllSolutions, c.bAll) << c.Flags << " " << c.bAtHand;
        EXPECT_EQ(t.Lines, c.Lines) << c.Flags << " " << c.bAtHand;
    }
    // A log that cannot be written says so.
    TTempProgramFolder folder;
    // The same call succeeds in the existing folder, so the failure after it comes from the
    // missing path; the folders are not created on the way.
    EXPECT_TRUE(AppendRegressionTestLine(folder.Path(), "line\n"));
    EXPECT_FALSE(AppendRegressionTestLine(folder.Path() / "missing" / "folder", "line\n"));
}

// ---- dialogs ----

TEST(RegisterSaveDialog, SizeField)
{
    struct Case {
        const char* text;
        bool bValid;
        uint32_t size;
    };
    // Leading spaces and a plus sign are accepted and text after the digits is ignored, so "7MB"
    // gives 7. Zero, negative numbers and texts without a leading number are refused. A number too
    // large is not refused but cut to 2147483647, the largest signed 32-bit value.
    const Case cases[] = {
        {"0", false, 0},    {"-5", false, 0},     {"abc", false, 0}, {"", false, 0},
        {"1", true, 1},     {"500", true, 500},   {"7MB", true, 7},  {"  +12", true, 12},
        {"32 MB", true, 32}, {"99999999999999", true, 2147483647u},
    };
    for (const Case& c : cases) {
        uint32_t size = 0;
        EXPECT_EQ(ParseRegisterSaveSize(c.text, size), c.bValid) << c.text;
        // After a refusal the value of size is left open, so it is compared only for valid texts.
        if (c.bValid) {
            EXPECT_EQ(size, c.size) << c.text;
        }
    }
}

TEST(SortIndicationsDialog, ARefusedTextKeepsThePreviousIndications)
{
    TSortIndicationMap map;
    std::string error;
    ASSERT_TRUE(ApplySortIndicationsText(map, "  1. Qd1-d5; 2. Rh1-h8  ", error)) << error;
    // The written form serves as the reference from here on, since it need not repeat the typed
    // text with its outer spaces.
    const std::string written = WriteSortIndications(map);
    EXPECT_FALSE(written.empty());
    // OK without a change writes the same indications back.
    ASSERT_TRUE(ApplySortIndicationsText(map, written, error)) << error;
    EXPECT_EQ(WriteSortIndications(map), written);

    EXPECT_FALSE(ApplySortIndicationsText(map, "1. Xz9-q0", error));
    EXPECT_FALSE(error.empty());
    // The refused text must leave the map as it was, so new indications may replace the old ones
    // only once the whole text has been accepted.
    EXPECT_EQ(WriteSortIndications(map), written);

    // An empty text is valid input, unlike a malformed one: it succeeds and clears the indications
    // that the refusal had kept.
    ASSERT_TRUE(ApplySortIndicationsText(map, "", error));
    EXPECT_TRUE(map.empty()) << "an empty text leaves no indications";
}

}  // namespace
