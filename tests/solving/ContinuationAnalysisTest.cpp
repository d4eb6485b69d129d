// The continuation analysis of a later position with White to move: the continuations it reports are exactly
// White's moves that mate within the plies left, quickest first; a stop or an error is never a verdict; the
// problem and the board come back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/BoardQueries.h"
#include "core/MoveText.h"
#include "core/Fen.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/ChessboardRegister.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/analysis/ContinuationAnalysis.h"
#include "solving/control/SolvingWindow.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/run/HeuristicsPrompt.h"
#include "tests/solving/SolveTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/TestBoards.h"

namespace {

// The box of a stopped analysis that found nothing: "No solution found", and the stop named after it, so that
// it does not read as a proof that White cannot mate.
bool IsStoppedNoSolutionBox(const std::wstring& text)
{
    const std::wstring stop = L" (stopped by user)";
    return text.rfind(L"No solution found", 0) == 0 && text.size() > stop.size() &&
           text.compare(text.size() - stop.size(), stop.size(), stop) == 0;
}

// Plays the moves (from-to pairs, White first) in the ply stack of the start board; the last board made.
TChessboard* PlayFromStart(TProblemContext& problem, const std::vector<TMove>& moves)
{
    TChessboard* board = problem.StartBoard;
    for (const TMove& played : moves) {
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        *child = *board;
        child->Parent = board;
        TMove move = played;
        const bool bMade = board->IsWhiteToMove() ? child->MakeWhiteMoveForGUI(&move) : child->MakeBlackMoveForGUI(&move) == 1;
        if (!bMade) return nullptr;
        board = child;
    }
    return board;
}

// Every legal Black move of the board (Black to move), as from-to pairs.
std::vector<TMove> LegalBlackReplies(TChessboard& board)
{
    std::vector<TMove> replies;
    TMove moves[MaxMovesPerPosition];
    u8 count = 0;
    if (board.BlackKingChecker >= 0) count = board.GenerateBlackCheckEvasions(moves);
    else
        for (int field = 0; field < 64; ++field)
            if (IsBlackFigure(board.Fields[field])) count = (u8)(count + GenerateBlackFigureMoves(board, field, moves + count));
    for (u8 i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        // Promotions other than to a queen add nothing here.
        if (m.PromotionType() != 0 && m.PromotionType() != FT_QUEEN) continue;
        if (child.MakeBlackMoveForGUI(&m) == 1) replies.push_back(TMove{moves[i].From, moves[i].To, moves[i].Promotion, 0});
    }
    return replies;
}

// The keys of the position set up as a problem of its own, mate in n, every key (the exact search).
std::vector<TMove> KeysOfOwnProblem(const std::string& fen, int n)
{
    TDriverProblem reference;
    std::string error;
    EXPECT_TRUE(reference.SetUp(fen, n, true, true, error)) << error;
    reference.Problem().bSpecialHeuristicsOff = 1;
    reference.Solve();
    return reference.Keys.Moves;
}

bool Holds(const std::vector<TMove>& moves, const TMove& m)
{
    return std::any_of(moves.begin(), moves.end(), [&](const TMove& x) { return IsSameMove(x, m); });
}

// What the exact search says of every White move of the position: the continuations in the order the analysis
// must report them (by the smallest ladder depth that holds their mate, then by from, to and promotion), with
// that depth.
std::vector<std::pair<u16, TMove>> ExpectedContinuations(const std::string& fen, u16 plies)
{
    const DepthLadder ladder = BuildDepthLadder(plies, 0, true);
    std::vector<std::pair<u16, TMove>> expected;
    std::vector<TMove> earlier;
    for (int moves = 1; 2 * moves - 1 <= plies; ++moves) {
        const std::vector<TMove> keys = KeysOfOwnProblem(fen, moves);
        const u16 depth = *ladder.lower_bound((u16)(2 * moves - 1));
        for (const TMove& m : keys)
            if (!Holds(earlier, m)) expected.push_back({depth, m});
        earlier.insert(earlier.end(), keys.begin(), keys.end());
    }
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return TMoveOrder{}(a.second, b.second);
    });
    return expected;
}

std::vector<std::string> Names(const std::vector<TMove>& moves)
{
    std::vector<std::string> names;
    for (const TMove& m : moves) names.push_back(MoveName(m));
    return names;
}

TEST(ContinuationAnalysis, DepthLadders)
{
    struct TCase {
        u16 plies;
        i32 quickest;
        bool thirteen;
        DepthLadder ladder;
    };
    const TCase cases[] = {
        {1, 0, true, {1}},
        {3, 0, true, {1, 3}},
        {5, 0, true, {1, 3, 5}},
        {7, 0, true, {1, 3, 5, 7}},
        {9, 0, true, {1, 3, 5, 9}},
        {9, 7, true, {1, 3, 5, 7, 9}},
        {9, 9, true, {1, 3, 5, 9}},
        {9, -1, true, {1, 3, 5, 9}},
        {11, 0, true, {1, 3, 5, 7, 11}},
        {13, 0, true, {1, 3, 5, 7, 9, 13}},
        {15, 0, true, {1, 3, 5, 7, 9, 11, 15}},
        {17, 0, true, {1, 3, 5, 7, 9, 11, 13, 17}},
        {17, 0, false, {1, 3, 5, 7, 9, 11, 17}},
        {19, 0, true, {1, 3, 5, 7, 9, 11, 13, 19}},
        {19, 15, false, {1, 3, 5, 7, 9, 11, 15, 19}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BuildDepthLadder(c.plies, c.quickest, c.thirteen), c.ladder) << c.plies << " plies, quickest " << c.quickest;
}

TEST(ContinuationAnalysis, StatusAndMessageTexts)
{
    struct TTimeCase {
        u64 ms;
        const wchar_t* text;
    };
    const TTimeCase times[] = {{45, L"Qh5 (0.045 sec.)"}, {12345, L"Qh5 (12.34 sec.)"}, {123456, L"Qh5 (123.4 sec.)"},
                               {700500, L"Qh5 (700 sec.)"}, {5000, L"Qh5 (5 sec.)"}, {5003, L"Qh5 (5 sec.)"}};
    for (const TTimeCase& c : times) EXPECT_EQ(BuildContinuationStatusText(L"Qh5", false, c.ms, L""), c.text) << c.ms;
    EXPECT_EQ(BuildContinuationStatusText(L"Qh5, Rd1", true, 12345, L"; threat: Qd8 (#1)"), L"Qh5, Rd1 (from register); threat: Qd8 (#1)");

    const std::wstring note = L" NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box)";
    EXPECT_EQ(BuildNoContinuationMessage(L"", false), L"No solution found");
    EXPECT_EQ(BuildNoContinuationMessage(L" >> #5 Qh5", false), L"No solution found ( >> #5 Qh5)");
    EXPECT_EQ(BuildNoContinuationMessage(L" >> #5 Qh5", true), L"No solution found ( >> #5 Qh5; " + note + L")");
    EXPECT_EQ(BuildNoContinuationMessage(L"", true), L"No solution found (" + note + L")");
}

// Later positions of corpus problems, after the key and a Black reply: the analysis reports exactly the White
// moves that mate within the plies left, each under the smallest depth of its ladder that holds the mate.
TEST(ContinuationAnalysis, ContinuationsAreTheMatingMovesQuickestFirst)
{
    int positions = 0;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N < 3 || std::string(c.Keys) == "-") continue;
        const std::string key(c.Keys, 4);
        int replies = 0;
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.Fen, c.N, true, true, error)) << error;
        TChessboard* afterKey = PlayFromStart(problem.Problem(), {TMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0}});
        ASSERT_NE(afterKey, nullptr) << c.Fen;
        const auto blackReplies = LegalBlackReplies(*afterKey);
        for (const auto& reply : blackReplies) {
            // A few replies of each problem keep the test short.
            if (replies == 3) break;
            ++replies;
            TDriverProblem game;
            ASSERT_TRUE(game.SetUp(c.Fen, c.N, true, true, error)) << error;
            TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0}, reply});
            ASSERT_NE(later, nullptr);
            const std::string fen = GetFENString(*later, false);
            const u16 plies = later->PliesLeft;
            const u16 rootPlies = later->RootPliesLeft;
            const std::vector<std::pair<u16, TMove>> expected = ExpectedContinuations(fen, plies);
            std::vector<TMove> expectedMoves;
            for (const auto& e : expected) expectedMoves.push_back(e.second);

            const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
            ASSERT_FALSE(report.bError) << fen << ": " << WideToAnsi(report.ErrorText);
            EXPECT_FALSE(report.bStopped) << fen;
            EXPECT_FALSE(report.bUndecided) << fen;
            EXPECT_EQ(Names(report.Continuations), Names(expectedMoves)) << fen;
            // Every corpus line after the key still mates.
            ASSERT_FALSE(report.Continuations.empty()) << fen;
            EXPECT_TRUE(IsSameMove(report.MoveToPlay, expectedMoves.front())) << fen;
            EXPECT_TRUE(report.MessageText.empty()) << fen;
            EXPECT_NE(report.StatusText.find(L" sec.)"), std::wstring::npos) << fen;
            EXPECT_EQ(GetStatusText(), report.StatusText);
            // The board and the problem are as they were.
            EXPECT_EQ(later->PliesLeft, plies);
            EXPECT_EQ(later->RootPliesLeft, rootPlies);
            EXPECT_EQ(GetFENString(*later, false), fen);
            EXPECT_EQ(game.Problem().ContinuationAnalysisActive, 0);
            EXPECT_EQ(game.Problem().SolutionFoundCallback, nullptr);
            EXPECT_EQ(WhiteMoveAnalysesRunning.load(), 0);
            ++positions;
        }
    }
    EXPECT_GE(positions, 12);
}

// In the normal mode the analysis ends at the first depth that yields a move: what it reports mates there, and
// no White move mates faster.
TEST(ContinuationAnalysis, NormalModeReportsQuickestContinuations)
{
    for (const TMateCase& c : kCorpusMates) {
        if (c.N != 3 || std::string(c.Keys) == "-") continue;
        const std::string key(c.Keys, 4);
        TDriverProblem game;
        std::string error;
        ASSERT_TRUE(game.SetUp(c.Fen, c.N, false, true, error)) << error;
        TChessboard* afterKey = PlayFromStart(game.Problem(), {TMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0}});
        ASSERT_NE(afterKey, nullptr);
        const auto replies = LegalBlackReplies(*afterKey);
        ASSERT_FALSE(replies.empty());
        TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0}, replies.front()});
        ASSERT_NE(later, nullptr);
        const std::string fen = GetFENString(*later, false);
        const auto expected = ExpectedContinuations(fen, later->PliesLeft);
        ASSERT_FALSE(expected.empty()) << fen;
        const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
        ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
        ASSERT_FALSE(report.Continuations.empty()) << fen;
        for (const TMove& m : report.Continuations) {
            const auto found = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return IsSameMove(e.second, m); });
            ASSERT_NE(found, expected.end()) << fen << " " << MoveName(m);
            EXPECT_EQ(found->first, expected.front().first) << fen << " " << MoveName(m) << " is not among the quickest";
        }
    }
}

// With the heuristics the problem's solve left the analysis runs passes with them and the exact pass last: it
// reports the continuations of the analysis without any, in the same order, and leaves no move undecided.
TEST(ContinuationAnalysis, TheHeuristicsOfTheSolveChangeNoContinuation)
{
    const u32 heuristics[] = {SH_KEEPKINGONTHEEDGE, SH_SAVEQUEENROOK | SH_DONTLOSEANYFIGURES,
                              SH_KEEPKINGWITHINEXTEDGE | SH_DONTRECEDEBLACKKING, SH_AREKINGSNEAR | SH_KEEPKINGONTHEEDGE};
    auto analyse = [](const TMateCase& c, const std::vector<TMove>& played, u32 heur, bool bAll, int& prompts) {
        TDriverProblem game;
        std::string error;
        EXPECT_TRUE(game.SetUp(c.Fen, c.N, bAll, true, error)) << error;
        TChessboard* later = PlayFromStart(game.Problem(), played);
        if (!later) return TContinuationReport{};
        if (heur) StoreSolvingHeuristics(game.Problem(), heur);
        else game.Problem().bSpecialHeuristicsOff = 1;
        const TAnalysisHeuristicsPrompt prompt(game.Problem(), true);
        TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
        prompts = TAnalysisHeuristicsPrompt::Count;
        EXPECT_EQ(TAnalysisHeuristicsPrompt::Shown, heur);
        return report;
    };
    int positions = 0;
    size_t next = 0;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N < 3 || std::string(c.Keys) == "-" || positions >= 8) continue;
        const std::string key(c.Keys, 4);
        const TMove keyMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0};
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.Fen, c.N, true, true, error)) << error;
        TChessboard* afterKey = PlayFromStart(problem.Problem(), {keyMove});
        ASSERT_NE(afterKey, nullptr) << c.Fen;
        const auto replies = LegalBlackReplies(*afterKey);
        for (size_t i = 0; i < replies.size() && i < 2; ++i) {
            const u32 heur = heuristics[next++ % std::size(heuristics)];
            const bool bAll = positions % 2 == 0;
            SCOPED_TRACE(std::string(c.Fen) + " after " + MoveName(keyMove) + " " + MoveName(replies[i]) + (bAll ? " all" : ""));
            int plainPrompts = 0, prompts = 0;
            const TContinuationReport plain = analyse(c, {keyMove, replies[i]}, 0, bAll, plainPrompts);
            const TContinuationReport with = analyse(c, {keyMove, replies[i]}, heur, bAll, prompts);
            ASSERT_FALSE(plain.bError) << WideToAnsi(plain.ErrorText);
            ASSERT_FALSE(with.bError) << WideToAnsi(with.ErrorText);
            EXPECT_FALSE(with.bStopped);
            EXPECT_FALSE(with.bUndecided);
            // The request for the dialog holds for the whole analysis: it is offered before every depth searched,
            // with or without heuristics.
            EXPECT_GE(plainPrompts, 1);
            EXPECT_GE(prompts, 1);
            EXPECT_EQ(Names(with.Continuations), Names(plain.Continuations));
            ++positions;
        }
    }
    EXPECT_GE(positions, 8);
}

// Cancel in the heuristics dialog before the analysis stops it: no continuation, no verdict, nothing stored.
TEST(ContinuationAnalysis, CancelInTheHeuristicsDialogStopsTheAnalysis)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 8, true, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("e1"), Sq("e2"), 0, 0}, TMove{Sq("d5"), Sq("c5"), 0, 0}});
    ASSERT_NE(later, nullptr);
    StoreSolvingHeuristics(game.Problem(), SH_KEEPKINGONTHEEDGE);
    const TAnalysisHeuristicsPrompt prompt(game.Problem(), false);
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    EXPECT_EQ(TAnalysisHeuristicsPrompt::Count, 1);
    EXPECT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_TRUE(report.bStopped);
    EXPECT_TRUE(report.Continuations.empty());
    EXPECT_TRUE(IsStoppedNoSolutionBox(report.MessageText)) << WideToAnsi(report.MessageText);
    EXPECT_FALSE(report.bStored);
    EXPECT_EQ(game.Problem().SolvedProblemRegister->Find(13, *later), 254);
    EXPECT_EQ(WhiteMoveAnalysesRunning.load(), 0);
}

// A stop before the search leaves no verdict: no continuation, a "No solution found" box that names the stop,
// nothing stored.
TEST(ContinuationAnalysis, AStopGivesNoVerdict)
{
    // Mate in eight with king and queen: after one move of each side 13 plies are left, enough to be stored.
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 8, true, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("e1"), Sq("e2"), 0, 0}, TMove{Sq("d5"), Sq("c5"), 0, 0}});
    ASSERT_NE(later, nullptr);
    ASSERT_EQ(later->PliesLeft, 13);
    game.Problem().SolveState.RequestStop();
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    EXPECT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_TRUE(report.bStopped);
    EXPECT_TRUE(report.Continuations.empty());
    EXPECT_EQ(report.MessageText, L"No solution found (stopped by user)");
    // Its time, as any analysis shows; no "No solution found" in the status line.
    EXPECT_EQ(report.StatusText.rfind(L" (", 0), 0u) << WideToAnsi(report.StatusText);
    EXPECT_NE(report.StatusText.find(L" sec.)"), std::wstring::npos) << WideToAnsi(report.StatusText);
    EXPECT_FALSE(report.bStored);
    ASSERT_NE(game.Problem().SolvedProblemRegister, nullptr);
    EXPECT_EQ(game.Problem().SolvedProblemRegister->Find(13, *later), 254);
    EXPECT_EQ(WhiteMoveAnalysesRunning.load(), 0);
}

// A finished search of a position with 13 plies or more left is kept in the register of solved positions.
TEST(ContinuationAnalysis, AFinishedSearchOfThirteenPliesIsStored)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 8, false, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("f6"), Sq("f7"), 0, 0}, TMove{Sq("h8"), Sq("h7"), 0, 0}});
    ASSERT_NE(later, nullptr);
    ASSERT_EQ(later->PliesLeft, 13);
    ASSERT_NE(game.Problem().SolvedProblemRegister, nullptr);
    // In memory only: the test writes no file.
    game.Problem().SolvedProblemRegister->bTemporary = 1;
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    ASSERT_FALSE(report.Continuations.empty());
    // The normal mode ends at the first depth that yields a move: the mate in one.
    EXPECT_EQ(MoveName(report.MoveToPlay), "a1h1");
    EXPECT_TRUE(report.bStored);
    EXPECT_EQ(game.Problem().SolvedProblemRegister->Find(13, *later), 1);
}

// A stop in the middle of the search: what was proved so far is reported, nothing else reads as a verdict.
TEST(ContinuationAnalysis, AStopDuringTheSearchReportsOnlyProvedMoves)
{
    const TMateCase& c = kCorpusMates[1];  // mate in three
    ASSERT_EQ(c.N, 3);
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp(c.Fen, c.N, true, true, error)) << error;
    const std::string key(c.Keys, 4);
    const TMove keyMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0};
    TChessboard* afterKey = PlayFromStart(game.Problem(), {keyMove});
    ASSERT_NE(afterKey, nullptr);
    const auto replies = LegalBlackReplies(*afterKey);
    ASSERT_FALSE(replies.empty());
    TChessboard* later = PlayFromStart(game.Problem(), {keyMove, replies.front()});
    ASSERT_NE(later, nullptr);
    const auto expected = ExpectedContinuations(GetFENString(*later, false), later->PliesLeft);
    // The first verdict of any pass stops the analysis.
    static int verdicts = 0;
    verdicts = 0;
    game.Problem().FirstMoveVerdictHook = [](TProblemContext& problem, const TMove&, i8, u32) {
        ++verdicts;
        problem.SolveState.RequestStop();
    };
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_GE(verdicts, 1);
    EXPECT_TRUE(report.bStopped);
    EXPECT_FALSE(report.bStored);
    // The box of no solution only when the stop came before any continuation was found.
    if (report.Continuations.empty()) EXPECT_TRUE(IsStoppedNoSolutionBox(report.MessageText)) << WideToAnsi(report.MessageText);
    else EXPECT_TRUE(report.MessageText.empty()) << WideToAnsi(report.MessageText);
    for (const TMove& m : report.Continuations)
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const auto& e) { return IsSameMove(e.second, m); })) << MoveName(m);
    if (report.Continuations.empty()) EXPECT_NE(report.StatusText.find(L" sec.)"), std::wstring::npos) << WideToAnsi(report.StatusText);
}

// A stop while another analysis still runs ends the wait without a search and without a verdict.
TEST(ContinuationAnalysis, AStopEndsTheWaitForTheOtherAnalysis)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, true, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("h1"), Sq("h3"), 0, 0}, TMove{Sq("c3"), Sq("b2"), 0, 0}});
    ASSERT_NE(later, nullptr);
    game.Problem().SolveState.RequestStop();
    ++BlackDefenceAnalysesRunning;
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    --BlackDefenceAnalysesRunning;
    EXPECT_TRUE(report.bStopped);
    EXPECT_TRUE(report.Continuations.empty());
    EXPECT_TRUE(IsStoppedNoSolutionBox(report.MessageText)) << WideToAnsi(report.MessageText);
    EXPECT_EQ(WhiteMoveAnalysesRunning.load(), 0);
}

// A board that is no White-to-move position ends in an error report; the problem's settings come back.
TEST(ContinuationAnalysis, AFailureEndsInAnErrorAndRestoresTheProblem)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, true, true, error)) << error;
    TChessboard* afterWhite = PlayFromStart(game.Problem(), {TMove{Sq("h1"), Sq("h3"), 0, 0}});
    ASSERT_NE(afterWhite, nullptr);
    const u8 threads = game.Problem().Threads;
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *afterWhite);
    EXPECT_TRUE(report.bError);
    EXPECT_FALSE(report.ErrorText.empty());
    EXPECT_TRUE(report.Continuations.empty());
    EXPECT_EQ(game.Problem().Threads, threads);
    EXPECT_EQ(game.Problem().ContinuationAnalysisActive, 0);
    EXPECT_EQ(WhiteMoveAnalysesRunning.load(), 0);
}

TProblemContext* ShownProblem = nullptr;

// The window's hooks answer `shown` as the problem on display while the object lives.
class TShownProblemScope {
public:
    explicit TShownProblemScope(TProblemContext& shown) : m_Saved(GetSolvingWindowHooks())
    {
        ShownProblem = &shown;
        TSolvingWindowHooks hooks = m_Saved;
        hooks.GetCurrentProblem = [] { return ShownProblem; };
        InstallSolvingWindowHooks(hooks);
    }
    ~TShownProblemScope() { InstallSolvingWindowHooks(m_Saved); }
    TShownProblemScope(const TShownProblemScope&) = delete;
    TShownProblemScope& operator=(const TShownProblemScope&) = delete;

private:
    TSolvingWindowHooks m_Saved;
};

// The user went to another problem meanwhile: no status text for it, no threat, nothing stored; the report
// names the move for that problem's own board.
TEST(ContinuationAnalysis, AProblemNoLongerShownGetsNoStatusText)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 8, false, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("f6"), Sq("f7"), 0, 0}, TMove{Sq("h8"), Sq("h7"), 0, 0}});
    ASSERT_NE(later, nullptr);
    game.Problem().SolvedProblemRegister->bTemporary = 1;
    TProblemContext other;
    const TShownProblemScope shown(other);
    SetStatusText(L"shown problem's text");
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_FALSE(report.bCurrent);
    EXPECT_EQ(MoveName(report.MoveToPlay), "a1h1");
    EXPECT_TRUE(report.StatusText.empty());
    EXPECT_EQ(GetStatusText(), L"shown problem's text");
    EXPECT_FALSE(report.bStored);
    EXPECT_EQ(game.Problem().SolvedProblemRegister->Find(13, *later), 254);
}

// A failure empties the status line before anything else, whether or not the problem is still the one shown.
TEST(ContinuationAnalysis, AFailureEmptiesTheStatusLineShownOrNot)
{
    for (const bool bShown : {true, false}) {
        SCOPED_TRACE(bShown ? "shown" : "not shown");
        TDriverProblem game;
        std::string error;
        ASSERT_TRUE(game.SetUp("8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, true, true, error)) << error;
        // Black to move: no White move to analyse, an error.
        TChessboard* afterWhite = PlayFromStart(game.Problem(), {TMove{Sq("h1"), Sq("h3"), 0, 0}});
        ASSERT_NE(afterWhite, nullptr);
        TProblemContext other;
        const TShownProblemScope shown(bShown ? game.Problem() : other);
        SetStatusText(L"a text before the analysis");
        const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *afterWhite);
        EXPECT_TRUE(report.bError);
        EXPECT_EQ(report.bCurrent, bShown);
        EXPECT_EQ(GetStatusText(), L"");
    }
}

// How long the user keeps the heuristics dialog open, and how often it was shown.
constexpr u32 kDialogOpenMs = 700;
std::atomic<int> DialogsShown{0};

// The heuristics dialog opened by the analysis stands open a while: its time is the user's, and the time the
// analysis reports is that of its search alone.
TEST(ContinuationAnalysis, TheHeuristicsDialogsTimeIsNotAnalysisTime)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, false, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("h1"), Sq("h3"), 0, 0}, TMove{Sq("c3"), Sq("b2"), 0, 0}});
    ASSERT_NE(later, nullptr);
    const TSolvingWindowHooks saved = GetSolvingWindowHooks();
    TSolvingWindowHooks hooks = saved;
    hooks.AskHeuristics = [](TChessboard&, u8, const TMove*) {
        ++DialogsShown;
        SleepMilliseconds(kDialogOpenMs);
        return 1;
    };
    InstallSolvingWindowHooks(hooks);
    DialogsShown = 0;
    BeginHeuristicsPrompts(game.Problem());
    EngineSettings.PromptHeuristicsOnce = true;
    const auto start = std::chrono::steady_clock::now();
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    const u64 wallMs = (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EngineSettings.PromptHeuristicsOnce = false;
    EndHeuristicsPrompts(game.Problem());
    InstallSolvingWindowHooks(saved);
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    ASSERT_FALSE(report.Continuations.empty());
    ASSERT_EQ(DialogsShown.load(), 1) << "the accepted choice answers the later depths";
    EXPECT_LT(report.ElapsedMs, kDialogOpenMs) << "the dialog's time was counted";
    EXPECT_LE(report.ElapsedMs + kDialogOpenMs, wallMs);
}

TContinuationReport LastReport;
int ReportCount = 0;

// The thread body takes the problem out of the registry of running solves and hands its report to the window.
TEST(ContinuationAnalysis, ThreadBodyUnregistersAndReports)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("8/8/8/8/R7/2k5/8/4K2R w - - 0 1", 3, false, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("h1"), Sq("h3"), 0, 0}, TMove{Sq("c3"), Sq("b2"), 0, 0}});
    ASSERT_NE(later, nullptr);
    MarkProblemSolving(true, game.Problem().Id);
    ReportCount = 0;
    SetContinuationReportHook([](const TContinuationReport& report) {
        LastReport = report;
        ++ReportCount;
    });
    WhiteMoveAnalysisThreadProc(&game.Problem(), later, true);
    SetContinuationReportHook(nullptr);
    EXPECT_FALSE(ProblemsBeingSolved.Contains(game.Problem().Id));
    ASSERT_EQ(ReportCount, 1);
    EXPECT_EQ(LastReport.ProblemId, game.Problem().Id);
    EXPECT_EQ(LastReport.AnalysedBoard, later);
    ASSERT_FALSE(LastReport.Continuations.empty());
    EXPECT_TRUE(Holds(KeysOfOwnProblem(GetFENString(*later, false), 2), LastReport.MoveToPlay)) << MoveName(LastReport.MoveToPlay);
    EXPECT_TRUE(LastReport.bPliesLeftAfterMove);
    EXPECT_EQ(LastReport.PresentationPauseMs, 100);
    EXPECT_EQ(LastReport.Generation, GetSolveGeneration());

    // The window plays the move on a copy in the board's child slot.
    TChessboard* played = PlayContinuationOnBoard(*later, LastReport.MoveToPlay);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->Parent, later);
    EXPECT_EQ(played->PliesLeft, 2);
    EXPECT_EQ(PlayContinuationOnBoard(*played, LastReport.MoveToPlay), nullptr) << "Black is to move there";
}


// What the register of solved positions held for the analysed board when the problem left the registry of
// running solves (-1 while it has not left it).
TProblemContext* OrderProblem = nullptr;
TChessboard* OrderBoard = nullptr;
std::atomic<int> StoredWhenRegistryLeft{-1};
void NoteWhatWasStoredWhenTheRegistryIsLeft()
{
    if (!OrderProblem || StoredWhenRegistryLeft.load() != -1 || ProblemsBeingSolved.Contains(OrderProblem->Id)) return;
    StoredWhenRegistryLeft = OrderProblem->SolvedProblemRegister->Find(13, *OrderBoard);
}

// The problem leaves the registry of running solves as soon as the status shows the result, before the result is
// stored and the message shown; once only, so that a later erase cannot take out a solve started since.
TEST(ContinuationAnalysis, TheProblemLeavesTheRegistryBeforeItsResultIsStored)
{
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp("7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 8, false, true, error)) << error;
    TChessboard* later = PlayFromStart(game.Problem(), {TMove{Sq("f6"), Sq("f7"), 0, 0}, TMove{Sq("h8"), Sq("h7"), 0, 0}});
    ASSERT_NE(later, nullptr);
    ASSERT_NE(game.Problem().SolvedProblemRegister, nullptr);
    game.Problem().SolvedProblemRegister->bTemporary = 1;
    MarkProblemSolving(true, game.Problem().Id);
    OrderProblem = &game.Problem();
    OrderBoard = later;
    StoredWhenRegistryLeft = -1;
    ReportCount = 0;
    SetSolvingRegistryChangedHook(&NoteWhatWasStoredWhenTheRegistryIsLeft);
    SetContinuationReportHook([](const TContinuationReport& report) {
        LastReport = report;
        ++ReportCount;
        // A solve of the problem started while the window shows the result: the thread's end leaves it in.
        MarkProblemSolving(true, report.ProblemId);
    });
    WhiteMoveAnalysisThreadProc(&game.Problem(), later, true);
    SetContinuationReportHook(nullptr);
    SetSolvingRegistryChangedHook(nullptr);
    OrderProblem = nullptr;
    ASSERT_EQ(ReportCount, 1);
    EXPECT_TRUE(LastReport.bStored);
    EXPECT_EQ(StoredWhenRegistryLeft.load(), 254) << "the result was stored before the problem left the registry";
    EXPECT_EQ(game.Problem().SolvedProblemRegister->Find(13, *later), 1);
    EXPECT_TRUE(ProblemsBeingSolved.Contains(game.Problem().Id)) << "the solve started since was taken out";
    MarkProblemSolving(false, game.Problem().Id);
}

// The problem the panel's repaint stops once its first continuation has been reported.
TProblemContext* StopAtFirstContinuation = nullptr;
void StopWhenAContinuationIsListed()
{
    if (!StopAtFirstContinuation) return;
    bool bListed = false;
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetProgressLock());
        const auto found = ProgressDisplay.SolutionsText.find(StopAtFirstContinuation->Id);
        bListed = found != ProgressDisplay.SolutionsText.end() && !found->second.empty();
    }
    if (bListed) StopAtFirstContinuation->SolveState.RequestStop();
}

// All continuations asked for, the analysis stopped once the first was found: the moves found are shown, and
// the text says that the list was cut short; nothing is stored. Without the stop the same position lists more
// continuations than the stopped run found.
TEST(ContinuationAnalysis, AListCutShortByAStopSaysSo)
{
    const char* fen = "4B2n/1r2Rr2/p1P2Pp1/2p1N3/5P1b/1pRP1p2/1P2kPp1/2K2bB1 w - - 0 1";
    const TMove key{Sq("d3"), Sq("d4"), 0, 0};
    std::string error;
    TDriverProblem probe;
    ASSERT_TRUE(probe.SetUp(fen, 5, true, false, error)) << error;
    TChessboard* afterKey = PlayFromStart(probe.Problem(), {key});
    ASSERT_NE(afterKey, nullptr);
    const TMove reply = LegalBlackReplies(*afterKey).front();

    TDriverProblem whole;
    ASSERT_TRUE(whole.SetUp(fen, 5, true, false, error)) << error;
    TChessboard* later = PlayFromStart(whole.Problem(), {key, reply});
    ASSERT_NE(later, nullptr);
    const TContinuationReport full = RunContinuationAnalysis(whole.Problem(), *later);
    ASSERT_FALSE(full.bError) << WideToAnsi(full.ErrorText);
    EXPECT_EQ(full.StatusText.find(L"stopped"), std::wstring::npos) << WideToAnsi(full.StatusText);

    TDriverProblem cut;
    ASSERT_TRUE(cut.SetUp(fen, 5, true, false, error)) << error;
    later = PlayFromStart(cut.Problem(), {key, reply});
    ASSERT_NE(later, nullptr);
    StopAtFirstContinuation = &cut.Problem();
    SetPanelRepaintHook(&StopWhenAContinuationIsListed);
    const TContinuationReport stopped = RunContinuationAnalysis(cut.Problem(), *later);
    SetPanelRepaintHook(nullptr);
    StopAtFirstContinuation = nullptr;
    ASSERT_FALSE(stopped.bError) << WideToAnsi(stopped.ErrorText);
    ASSERT_TRUE(stopped.bStopped);
    ASSERT_FALSE(stopped.Continuations.empty());
    EXPECT_LT(stopped.Continuations.size(), full.Continuations.size());
    EXPECT_NE(stopped.StatusText.find(L" (stopped by user) ("), std::wstring::npos) << WideToAnsi(stopped.StatusText);
    EXPECT_FALSE(stopped.bStored);
    EXPECT_TRUE(stopped.MessageText.empty());
}

}  // namespace

namespace {
// The dialog's answer: the heuristic to search with, and whether the pass without heuristics is switched off.
u32 PassOffHeuristic = 0;
bool bPassOffInDialog = false;
bool AskWithHeuristic(TChessboard& board, u8, const TMove*)
{
    board.Heur = PassOffHeuristic;
    board.HeurParams = ComputeHeurParams(board);
    board.PlyStack->SearchState.Data.FinalPassFlag = bPassOffInDialog ? 0 : 1;
    return true;
}
}  // namespace

// Nothing found with the pass without heuristics switched off in the dialog: the status shows the time and the
// box of no solution carries its note that the pass is off, as a search with it shows them without the note; only
// the exact search's verdict is stored.
TEST(ContinuationAnalysis, NothingFoundWithThePassWithoutHeuristicsOffShowsTheNote)
{
    const std::wstring note = L" NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box)";
    const struct {
        bool bPassOff;
        const wchar_t* message;
    } cases[] = {{true, L"No solution found (*)"}, {false, L"No solution found"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bPassOff ? "pass off" : "pass on");
        // King and bishop never mate: 13 plies left, enough to be stored.
        TDriverProblem game;
        std::string error;
        ASSERT_TRUE(game.SetUp("8/8/8/3k4/8/8/8/B3K3 w - - 0 1", 7, false, true, error)) << error;
        TChessboard& board = *game.Problem().StartBoard;
        ASSERT_EQ(board.PliesLeft, 13);
        ASSERT_NE(game.Problem().SolvedProblemRegister, nullptr);
        // In memory only: the test writes no file.
        game.Problem().SolvedProblemRegister->bTemporary = 1;
        PassOffHeuristic = SH_KEEPKINGONTHEEDGE;
        bPassOffInDialog = c.bPassOff;
        const TAnalysisHeuristicsPrompt prompt(game.Problem(), true);
        game.Problem().AskHeuristicsCallback = &AskWithHeuristic;
        const TContinuationReport report = RunContinuationAnalysis(game.Problem(), board);
        ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
        EXPECT_FALSE(report.bStopped);
        EXPECT_TRUE(report.Continuations.empty());
        EXPECT_EQ(report.bUndecided, c.bPassOff);
        std::wstring message = c.message;
        if (const size_t star = message.find(L'*'); star != std::wstring::npos) message.replace(star, 1, note);
        EXPECT_EQ(report.MessageText, message);
        EXPECT_EQ(report.StatusText.rfind(L" (", 0), 0u) << WideToAnsi(report.StatusText);
        EXPECT_NE(report.StatusText.find(L" sec.)"), std::wstring::npos) << WideToAnsi(report.StatusText);
        EXPECT_EQ(report.bStored, !c.bPassOff);
        EXPECT_EQ(game.Problem().SolvedProblemRegister->Find(13, board) == 254, c.bPassOff);
    }
}

// The analysis searches with the problem's own thread settings: on a problem whose start board is set up for
// several threads on two levels it reports the continuations that it reports on one thread, with nothing
// undecided, and the settings are the problem's afterwards.
TEST(ContinuationAnalysis, TheProblemsThreadSettingsGiveTheSameContinuations)
{
    int positions = 0;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N < 3 || std::string(c.Keys) == "-" || positions >= 4) continue;
        const std::string key(c.Keys, 4);
        const TMove keyMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0};
        std::vector<std::string> names[2];
        const struct {
            u8 threads;
            u8 levels;
        } settings[] = {{1, 0}, {4, 2}};
        for (int i = 0; i < 2; ++i) {
            TDriverProblem game;
            std::string error;
            ASSERT_TRUE(game.SetUp(c.Fen, c.N, true, true, error)) << error;
            TProblemContext& p = game.Problem();
            p.MultithreadingLevels = settings[i].levels;
            p.SetThreadCount(settings[i].threads);
            ASSERT_EQ(p.Threads, settings[i].threads);
            TChessboard* afterKey = PlayFromStart(p, {keyMove});
            ASSERT_NE(afterKey, nullptr) << c.Fen;
            const auto replies = LegalBlackReplies(*afterKey);
            ASSERT_FALSE(replies.empty());
            TChessboard* later = PlayFromStart(p, {keyMove, replies.front()});
            ASSERT_NE(later, nullptr);
            const TContinuationReport report = RunContinuationAnalysis(p, *later);
            ASSERT_FALSE(report.bError) << c.Fen << ": " << WideToAnsi(report.ErrorText);
            EXPECT_FALSE(report.bUndecided) << c.Fen;
            EXPECT_EQ(p.Threads, settings[i].threads);
            EXPECT_EQ(p.MultithreadingLevels, settings[i].levels);
            names[i] = Names(report.Continuations);
        }
        EXPECT_FALSE(names[0].empty()) << c.Fen;
        EXPECT_EQ(names[1], names[0]) << c.Fen;
        ++positions;
    }
    EXPECT_EQ(positions, 4);
}

// After the analysis the board is the game's again: its root is the stipulation's (rounded up to White's move)
// whatever the hand-over made it, its plies its own, and it keeps the heuristics the analysis searched with (the
// ones the problem's solve stored).
TEST(ContinuationAnalysis, TheBoardKeepsTheHeuristicsOfTheAnalysis)
{
    const TMateCase& c = kCorpusMates[2];  // mate in three
    const std::string key(c.Keys, 4);
    const TMove keyMove{Sq(key.substr(0, 2).c_str()), Sq(key.substr(2, 2).c_str()), 0, 0};
    TDriverProblem game;
    std::string error;
    ASSERT_TRUE(game.SetUp(c.Fen, c.N, false, true, error)) << error;
    TChessboard* afterKey = PlayFromStart(game.Problem(), {keyMove});
    ASSERT_NE(afterKey, nullptr);
    const auto replies = LegalBlackReplies(*afterKey);
    ASSERT_FALSE(replies.empty());
    TChessboard* later = PlayFromStart(game.Problem(), {keyMove, replies.front()});
    ASSERT_NE(later, nullptr);
    StoreSolvingHeuristics(game.Problem(), SH_KEEPKINGONTHEEDGE);
    later->Heur = 0;
    later->HeurParams = 0;
    const u16 plies = later->PliesLeft;
    later->RootPliesLeft = plies;
    const TContinuationReport report = RunContinuationAnalysis(game.Problem(), *later);
    ASSERT_FALSE(report.bError) << WideToAnsi(report.ErrorText);
    EXPECT_FALSE(report.Continuations.empty());
    EXPECT_EQ(later->PliesLeft, plies);
    EXPECT_EQ(later->RootPliesLeft, 2 * c.N - 1);
    EXPECT_EQ(later->Heur, (u32)SH_KEEPKINGONTHEEDGE);
}
