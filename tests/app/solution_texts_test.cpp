// Result wordings: the text after the stipulation's last move without mate, mate kinds, numbered move
// lists, and the recorded results of a problem's solved-problem summary.
#include <gtest/gtest.h>

#include "app/program/SolutionTexts.h"
#include "app/program/SolveReportChoice.h"
#include "platform/TextUtils.h"
#include "core/MoveText.h"
#include "tests/support/TestBoards.h"

namespace {

struct English : ::testing::Test {
    int saved = LanguageId;
    English() { LanguageId = 1; }
    ~English() override { LanguageId = saved; }
};

TChessboard BlackToMove(const char* placement, u16 pliesLeft)
{
    TChessboard board = BoardFromPlacement(placement);
    board.PliesLeft = board.RootPliesLeft = pliesLeft;
    board.RecomputeFromSquares(true);
    return board;
}

TEST_F(English, LastMoveWithoutMateNamesBlacksEscapes)
{
    std::wstring text;
    GetLastMoveNoMateText(BlackToMove("7k/8/6K1/8/8/8/8/7R", 2), text);
    EXPECT_EQ(text, L"") << "plies are left";
    GetLastMoveNoMateText(BlackToMove("7k/8/6K1/8/8/8/8/6R1", 0), text);
    EXPECT_EQ(text, L"Last move, no mate. ") << "Black not in check";
    GetLastMoveNoMateText(BlackToMove("7k/8/6K1/8/8/8/8/7R", 0), text);
    EXPECT_EQ(text, L"Last move, no mate. Defence: Kh8-g8");
    GetLastMoveNoMateText(BlackToMove("k7/8/8/8/8/8/8/R3K3", 0), text);
    EXPECT_EQ(text.rfind(L"Last move, no mate. Defences: ", 0), 0u) << text;
    EXPECT_NE(text.find(L"Ka8-b8"), std::wstring::npos);
    EXPECT_NE(text.find(L"Ka8-b7"), std::wstring::npos);
    EXPECT_NE(text.find(L", "), std::wstring::npos);
}

TEST_F(English, MateKindsAndNumberedMoveLists)
{
    EXPECT_EQ(GetMateKindText(0), L"");
    EXPECT_EQ(GetMateKindText(1), L"");
    EXPECT_EQ(GetMateKindText(2), L" model mate");
    EXPECT_EQ(GetMateKindText(3), L" ideal mate");
    EXPECT_EQ(GetMateKindText(4), L" model mate");

    std::string list;
    FormatNumberedMoveList({}, list, true, nullptr);
    EXPECT_EQ(list, "\n");
    TMove a{}, b{};
    String2Move(a, "e2-e4", true);
    String2Move(b, "g1-f3", true);
    FormatNumberedMoveList({a, b}, list, true, nullptr);
    EXPECT_EQ(list, "\n1. e2-e4\n2. g1-f3\n");
    const TChessboard board = BoardFromPlacement("4k3/8/8/8/8/8/4P3/4K1N1");
    FormatNumberedMoveList({a, b}, list, true, &board);
    EXPECT_EQ(list, "\n1. e2-e4\n2. Ng1-f3\n");
}

TEST(SolvedHeader, RecordedMateAndNoMateByDepthAndDirection)
{
    TChessboardRegister<bool> solved;
    solved.Summary.Plies = 5;
    solved.Summary.HasCompleteResult = 1;
    EXPECT_TRUE(HasHeaderMate(solved, 5));
    EXPECT_FALSE(HasHeaderMate(solved, 3));
    EXPECT_FALSE(HasHeaderMate(solved, 7));
    EXPECT_TRUE(HasHeaderMate(solved, -1));
    EXPECT_FALSE(HasHeaderNoMate(solved, 5)) << "no 'no mate' recorded";

    solved.Summary.HasCompleteResult = 0;
    solved.Summary.HasPartialResult = 1;
    solved.Summary.PartialHasKeyMove = 0;  // holds up to the recorded depth
    for (int depth = 1; depth <= 5; ++depth) EXPECT_TRUE(HasHeaderNoMate(solved, depth)) << depth;
    EXPECT_FALSE(HasHeaderNoMate(solved, 7));
    solved.Summary.PartialHasKeyMove = 1;  // holds from the recorded depth upwards
    EXPECT_TRUE(HasHeaderNoMate(solved, 7));
    EXPECT_FALSE(HasHeaderNoMate(solved, 3));
    EXPECT_TRUE(HasHeaderNoMate(solved, -1));
    EXPECT_FALSE(HasHeaderMate(solved, -1));
    EXPECT_EQ(GetSolvedHeader(solved), &solved.Summary);
}

}  // namespace

#include "app/program/StartButtonChoice.h"
#include "problems/ProblemFileReader.h"

namespace {

TEST(StartButton, PictureFollowsWorkSideToMoveAndTheSolvedSummary)
{
    using P = TStartButtonPicture;
    TProblemMap map;
    ReadProblemText("UTF-8\n\n1 #2\n{\n\tFEN: 7k/8/6K1/8/8/8/8/7R\n}\n", map);
    TProblemContext& problem = *map.at(1);
    TChessboard& start = *problem.StartBoard;
    const TStartButtonInputs idle{}, setting{false, false, true};
    EXPECT_EQ(ChooseStartButtonPicture(start, &problem, TStartButtonInputs{true, false, false}), P::Stop);
    EXPECT_EQ(ChooseStartButtonPicture(start, &problem, TStartButtonInputs{true, true, false}), P::Paused);

    ASSERT_NE(problem.SolvedProblemRegister, nullptr);
    TSolvedProblemSummary& summary = problem.SolvedProblemRegister->Summary;
    summary = TSolvedProblemSummary{};
    EXPECT_EQ(ChooseStartButtonPicture(start, &problem, idle), P::Start);
    summary.Plies = start.PliesLeft;
    summary.HasCompleteResult = 1;
    EXPECT_EQ(ChooseStartButtonPicture(start, &problem, idle), P::StartMateKnown);
    EXPECT_EQ(ChooseStartButtonPicture(start, &problem, setting), P::Start) << "position-setting mode";
    summary.HasCompleteResult = 0;
    summary.HasPartialResult = 1;
    EXPECT_EQ(ChooseStartButtonPicture(start, &problem, idle), P::StartAnswerKnown);

    // A later position with Black to move: the stored defence decides; none left: greyed.
    TChessboard later = start;
    later.PliesLeft = 2;
    EXPECT_EQ(ChooseStartButtonPicture(later, &problem, idle), P::StartUnknownDefence);
    problem.SolvedProblemRegister->SetMemoryBudget(1u << 20);
    const u32 value = 0;
    problem.SolvedProblemRegister->InsertDefence(2, later, true, &value, false);
    ASSERT_NE(problem.SolvedProblemRegister->FindDefence(2, later, nullptr), 254);
    EXPECT_EQ(ChooseStartButtonPicture(later, &problem, idle), P::StartKnownDefence);
    later.PliesLeft = 0;
    EXPECT_EQ(ChooseStartButtonPicture(later, &problem, idle), P::StartGreyed);
    problem.Type = PT_GAME;  // a game never asks for a defence
    EXPECT_EQ(ChooseStartButtonPicture(later, &problem, idle), P::Start);
}

// An empty file has no current problem, but a board may be shown: the button is drawn all the same, STOP or
// paused while a run goes on, else the plain START (also with Black to move: there is no register to ask).
TEST(StartButton, WithoutACurrentProblemIsStopPausedOrPlainStart)
{
    using P = TStartButtonPicture;
    TProblemMap map;
    ReadProblemText("UTF-8\n\n1 #2\n{\n\tFEN: 7k/8/6K1/8/8/8/8/7R\n}\n", map);
    TChessboard board = *map.at(1)->StartBoard;
    const struct {
        TStartButtonInputs inputs;
        int pliesLeft;
        P picture;
    } cases[] = {
        {{true, false, false}, 3, P::Stop},   {{true, true, false}, 3, P::Paused}, {{false, false, false}, 3, P::Start},
        {{false, false, false}, 2, P::Start}, {{false, false, false}, 0, P::Start}, {{false, false, true}, 3, P::Start},
    };
    for (const auto& c : cases) {
        board.PliesLeft = (u16)c.pliesLeft;
        EXPECT_EQ(ChooseStartButtonPicture(board, nullptr, c.inputs), c.picture)
            << "busy " << c.inputs.bBusy << " paused " << c.inputs.bPaused << " plies " << c.pliesLeft;
    }
}

// The result box of a solve's end. The regression test's runs show none while its batch flag is set; once Stop
// has cleared the flag, the report of the run it stopped (which arrives while the test's thread still ends) gets
// the box of any other solve: its several solutions, or the completion of a problem the user has left.
TEST(SolveReportBox, OnlyTheBatchFlagKeepsTheBoxesAway)
{
    using B = TSolveReportBox;
    const struct {
        bool bCurrent, bStopped;
        std::size_t keys;
        bool bBatchMode;
        B box;
    } cases[] = {
        {true, false, 0, false, B::NotFound},          {true, false, 0, true, B::None},
        {true, true, 0, false, B::None},               {true, false, 1, false, B::None},
        {true, false, 2, false, B::SeveralSolutions},  {true, true, 2, false, B::SeveralSolutions},
        {true, true, 2, true, B::None},                {false, false, 0, false, B::LeftProblemCompletion},
        {false, true, 1, false, B::LeftProblemCompletion}, {false, true, 0, false, B::None},
        {false, true, 1, true, B::None},
    };
    for (const auto& c : cases) {
        TSolveReportFacts facts;
        facts.bCurrent = c.bCurrent;
        facts.bStopped = c.bStopped;
        facts.KeyMoves = c.keys;
        facts.bBatchMode = c.bBatchMode;
        EXPECT_EQ(ChooseSolveReportBox(facts), c.box)
            << "current " << c.bCurrent << " stopped " << c.bStopped << " keys " << c.keys << " batch " << c.bBatchMode;
    }
}

}  // namespace
