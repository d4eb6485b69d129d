// The texts a finished solve shows: time, clock, memory and pass texts, key moves with their marks, and the
// "found so far" list that the engine's reports fill.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "bench/SolveCommands.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "solving/results/SolveReportTexts.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/SolvingClock.h"
#include "tests/support/TestBoards.h"

namespace {

TEST(ReportTexts, SolveTimeKeepsDecimalsByMagnitude)
{
    const struct { u64 Ms; const char* Text; } cases[] = {
        {456, "0.456"}, {12345, "12.34"}, {123456, "123.4"}, {700999, "700"}, {5004, "5"},
        {0, "0"}, {7, "0.007"}, {59990, "59.99"}, {60000, "60"}, {599999, "599.9"}, {600000, "600"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSolveTimeText(c.Ms), c.Text) << c.Ms;
}

// The threat line groups the moves by length without separators between the groups; the "; " only before
// a line that starts the text, and nothing for no threat.
TEST(ReportTexts, ThreatLine)
{
    TShortestMateMap threats;
    threats[1] = {{TMove{}, "Qd1-h5"}, {TMove{}, "Qd1-f3"}};
    threats[3] = {{TMove{}, "Rf1:f7"}};
    std::wstring text;
    AppendThreatText(text, threats, false);
    EXPECT_EQ(text, L"threat: Qd1-h5, Qd1-f3 (#1)Rf1:f7 (#2)");
    text.clear();
    AppendThreatText(text, threats, true);
    EXPECT_EQ(text, L"; threat: Qd1-h5, Qd1-f3 (#1)Rf1:f7 (#2)");
    text.clear();
    AppendThreatText(text, TShortestMateMap{}, true);
    EXPECT_EQ(text, L"");
}

TEST(ReportTexts, ClockShowsHoursOnlyFromOneHour)
{
    const struct { u32 Seconds; const char* Text; } cases[] = {
        {0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"}, {36000, "10:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatClockText(c.Seconds), c.Text) << c.Seconds;
}

TEST(ReportTexts, ClockTextBoxIsShiftedAndLowered)
{
    // The tool row's clock area (430,95)-(493,123), one already of the clock's own size, and one narrower and
    // taller: the box keeps its size (until the top goes down 11), and an odd difference is halved toward zero.
    const struct { long L, T, R, B, EL, ET, ER, EB; } cases[] = {
        {430, 95, 493, 123, 432, 103, 495, 120},
        {10, 20, 69, 55, 10, 31, 69, 55},
        {100, 50, 154, 90, 98, 63, 152, 92},
    };
    for (const auto& c : cases) {
        long l = c.L, t = c.T, r = c.R, b = c.B;
        CentreClockTextBox(l, t, r, b);
        EXPECT_EQ(l, c.EL);
        EXPECT_EQ(t, c.ET);
        EXPECT_EQ(r, c.ER);
        EXPECT_EQ(b, c.EB);
    }
}

TEST(ReportTexts, ClocksOfProblemsCountApart)
{
    EXPECT_EQ(ResetClockOfProblem(9001), 0);  // no window: no batch run
    ResetClockOfProblem(9002);
    EXPECT_EQ(GetClockSeconds(9003), 0u);  // never ran
    AdvanceClockOfProblem(9001);
    AdvanceClockOfProblem(9001);
    AdvanceClockOfProblem(9002);
    EXPECT_EQ(GetClockSeconds(9001), 2u);
    EXPECT_EQ(GetClockSeconds(9002), 1u);
    ResetClockOfProblem(9001);
    EXPECT_EQ(GetClockSeconds(9001), 0u);
    EXPECT_EQ(GetClockSeconds(9002), 1u);
}

// The count painted is the count of that moment: a tick of another thread waits until the paint is done.
TEST(ReportTexts, AClockIsPaintedUnderTheLockThatAdvancesIt)
{
    ResetClockOfProblem(9004);
    std::atomic<bool> bTicked{false};
    std::thread tick;
    uint32_t painted = 0;
    bool bTickedDuringPaint = true;
    AdvanceClockOfProblem(9004, [&](uint32_t seconds) {
        painted = seconds;
        tick = std::thread([&] {
            AdvanceClockOfProblem(9004);
            bTicked = true;
        });
        // Far longer than an unhindered tick takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bTickedDuringPaint = bTicked.load();
    });
    tick.join();
    EXPECT_EQ(painted, 1u);
    EXPECT_FALSE(bTickedDuringPaint);
    uint32_t shown = 0;
    PaintClockOfProblem(9004, [&](uint32_t seconds) { shown = seconds; });
    EXPECT_EQ(shown, 2u);
    PaintClockOfProblem(9005, [&](uint32_t seconds) { shown = seconds; });
    EXPECT_EQ(shown, 0u) << "a problem that never ran shows 0:00";
}

TEST(ReportTexts, MemoryAndPassTexts)
{
    EXPECT_EQ(FormatMemorySize(999ull << 20), "999MB");
    EXPECT_EQ(FormatMemorySize(1000ull << 20), "1.0GB");
    EXPECT_EQ(FormatMemorySize((1000ull << 20) - 1), "999MB");
    const u32 shown = ProgressDisplay.ShownHeur;
    ProgressDisplay.ShownHeur = 0;
    EXPECT_EQ(FormatPassText(1, 2, false), "Pass 1c ");
    EXPECT_EQ(FormatPassText(2, 1, false), "Pass 2 ");
    EXPECT_EQ(FormatPassText(2, 0, true), "Pass 2 Safe mode ON ");
    EXPECT_EQ(FormatHeuristicsFlagsHex(), "0h");
    ProgressDisplay.ShownHeur = 0x200;
    EXPECT_EQ(FormatPassText(0, 0, false), "Pass 0 SH(200h) ");
    ProgressDisplay.ShownHeur = 0xABC00F;
    EXPECT_EQ(FormatHeuristicsFlagsHex(), "abc00fh");
    EXPECT_EQ(FormatPassText(1, 1, true), "Pass 1b SH(abc00fh) Safe mode ON ");
    ProgressDisplay.ShownHeur = shown;
}

struct TMarkCase {
    const char* Fen;
    const char* From;
    const char* To;
    const char* Mark;
};

TEST(ReportTexts, WhiteMoveMarksFollowThePositionAfterTheMove)
{
    const TMarkCase cases[] = {
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a8", "x"},   // back-rank mate
        {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a8", "+"},   // the king escapes
        {"4k3/8/8/4N3/8/8/8/4R1K1 w - - 0 1", "e5", "d6", "++"},  // knight and discovered rook
        {"7k/8/4Q3/8/8/8/8/K7 w - - 0 1", "e6", "f7", "="},    // no move and no check
        {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a2", ""},
        {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", "a1", "b2", ""},    // no rook move: refused, no mark
    };
    for (const TMarkCase& c : cases) {
        TFenProblem fen;
        std::string error;
        ASSERT_TRUE(fen.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        const TMove move{Sq(c.From), Sq(c.To), 0, 0};
        EXPECT_EQ(GetWhiteMoveMark(*fen.Problem().StartBoard, move), c.Mark) << c.Fen << " " << c.From << c.To;
    }
}

TEST(ReportTexts, KeyMovesAreListedWithMarksAndMateKinds)
{
    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUp("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 2, error)) << error;
    const std::vector<TMove> keys{{Sq("a1"), Sq("a8"), 0, 0}, {Sq("a1"), Sq("a7"), 0, 0}};
    const std::wstring plain = FormatKeyMovesText(*fen.Problem().StartBoard, keys, nullptr);
    EXPECT_EQ(plain, AnsiToWide("Ra1-a8x, Ra1-a7"));
    const std::vector<u8> kinds{3, 0};
    const std::wstring withKinds = FormatKeyMovesText(*fen.Problem().StartBoard, keys, &kinds);
    EXPECT_NE(withKinds.find(L"Ra1-a8x "), std::wstring::npos);
    EXPECT_NE(withKinds.find(L", Ra1-a7"), std::wstring::npos);
}

// The completion box of a problem the user left lists the moves without marks; an en-passant capture, whose
// target square is empty, is written as the capture it is.
TEST(ReportTexts, TheCompletionOfALeftProblemListsPlainMoves)
{
    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUp("6k1/8/6K1/3pP3/8/8/8/R7 w - d6 0 1", 2, error)) << error;
    const std::vector<TMove> moves{{Sq("a1"), Sq("a8"), 0, 0}, {Sq("e5"), Sq("d6"), 0, 0}};
    const std::wstring plain = FormatPlainMovesText(*fen.Problem().StartBoard, moves);
    EXPECT_EQ(plain, L"Ra1-a8, e5:d6");
    EXPECT_EQ(SolveThreadCompletedText(12, L"Loyd 1859", moves.size(), plain),
              L"2 solution(s) found of the problem 12. Loyd 1859: Ra1-a8, e5:d6");
    EXPECT_EQ(SolveThreadCompletedText(12, L"Loyd 1859", 0, L""), L"No solution found of the problem 12. Loyd 1859");
    EXPECT_EQ(SolveThreadCompletedCaption(12), L"Thread solving problem 12 completed successfully.");
}

TEST(ReportTexts, TheErrorOfALeftProblemNamesItsDescriptionInQuotes)
{
    EXPECT_EQ(SolveThreadErrorText(5, L"Loyd 1859", L"Illegal position"),
              L"Thread solving problem 5. \"Loyd 1859\" completed with error:\n\nIllegal position");
    EXPECT_EQ(SolveThreadErrorCaption(5), L"Thread solving problem 5 completed with error.");
}

TEST(ReportTexts, ResultMessages)
{
    EXPECT_EQ(BuildNotFoundText(3, false, false, false), L"Not found any solutions for #3");
    const std::wstring noted = BuildNotFoundText(4, false, true, true);
    EXPECT_EQ(noted.rfind(L"Not found any solutions for #4\n\nNote:\n", 0), 0u);
    EXPECT_NE(noted.find(L"pass without heuristics has been skipped"), std::wstring::npos);
    EXPECT_NE(noted.find(L"Quick Mode"), std::wstring::npos);
    EXPECT_EQ(noted.find(L"relaxation"), std::wstring::npos);
    EXPECT_EQ(BuildSeveralSolutionsText(2, true, true), L"Search for solutions has been stopped after detection of dual.");
    EXPECT_EQ(BuildSeveralSolutionsText(3, false, true), L"Search for solutions has been stopped after finding 3 solutions");
    EXPECT_EQ(BuildSeveralSolutionsText(2, false, false), L"More than one solution found: 2");
    EXPECT_STREQ(SolveLogFormat(false), "Engine has completed: %s");
    EXPECT_STREQ(SolveLogFormat(true), "Engine stopped: %s");
    EXPECT_STREQ(LeftProblemCompletionLogFormat(), "Engine has completed: %s\n");
}

TEST(ReportTexts, AKeyReportedTwiceIsListedOnce)
{
    const int id = 7101;
    BeginProblemProgress(id);
    const TMove first{Sq("b5"), Sq("d6"), 0, 0};
    const TMove again{Sq("b5"), Sq("d6"), 0, 0x40};  // another flag byte: still the same move
    const TMove second{Sq("e7"), Sq("e8"), FT_KNIGHT, 0};
    AddSolutionFoundSoFar(id, &first, "Nb5:d6", false);
    AddSolutionFoundSoFar(id, &again, "Nb5:d6", false);
    AddSolutionFoundSoFar(id, &second, "e7-e8N", false);
    EXPECT_EQ(GetSolutionsFoundText(id), L"Solutions found so far: Nb5:d6, e7-e8N");
    AddSolutionFoundSoFar(id, nullptr, nullptr, false);
    EXPECT_EQ(GetSolutionsFoundText(id), L"");
    AddSolutionFoundSoFar(id, &first, "Nb5:d6", false);
    EXPECT_EQ(GetSolutionsFoundText(id), L"Solutions found so far: Nb5:d6");
}

// A best-defence analysis lists Black's refutations: its list says so from its first move on.
TEST(ReportTexts, TheRefutationsOfADefenceAnalysisHaveTheirOwnHeader)
{
    const int id = 7102;
    BeginProblemProgress(id);
    const TMove first{Sq("d6"), Sq("d5"), 0, 0};
    const TMove second{Sq("a3"), Sq("a2"), 0, 0};
    AddSolutionFoundSoFar(id, &first, "d6-d5", true);
    AddSolutionFoundSoFar(id, &second, "a3-a2", true);
    EXPECT_EQ(GetSolutionsFoundText(id), L"Refutations found so far: d6-d5, a3-a2");
}

}  // namespace
