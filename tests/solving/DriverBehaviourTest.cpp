// How the solve driver answers the options and requests around a solve: stops on duals and third
// solutions, stop, pause and skip requests, preparation only, required heuristics, the callbacks, and
// the start positions it must refuse.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ChessException.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemMap.h"
#include "core/SpecialHeuristicNames.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/solving/SolveTestSupport.h"
#include "tests/support/GlobalGuard.h"
#include "tests/support/TestBoards.h"
#include "tests/support/TestFolder.h"

namespace {

// Three keys in four moves, six in five.
constexpr const char* CookedFen = "7k/8/8/5K2/8/8/8/1R6 w - - 0 1";

struct TCallbackLog {
    std::vector<std::string> Texts;
    int EndCalls = 0;
};
TCallbackLog* CallbackLog = nullptr;

void RecordSolution(u32, const char* text, u32, const wchar_t*)
{
    if (!CallbackLog) return;
    if (text) CallbackLog->Texts.push_back(text);
    else ++CallbackLog->EndCalls;
}

TEST(SolveDriver, StopOnDualAndStopOn3SolEndTheSolveAtTheirKey)
{
    const struct { u16 Options; size_t Keys; } kCases[] = {
        {PO_STOPONDUAL, 2}, {PO_STOPON3SOL, 3}, {PO_STOPONDUAL | PO_STOPON3SOL, 2}, {0, 4}};
    for (const auto& c : kCases) {
        TDriverProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
        p.Problem().OptionFlags = c.Options;
        EXPECT_EQ(p.Solve(), SP_KEY_FOUND);
        EXPECT_EQ(p.Keys.Size(), c.Keys) << "options " << c.Options;
    }
}

// A stop that arrives before the driver starts is not lost: nothing is searched and no key reported.
TEST(SolveDriver, StopBeforeTheStartEndsEveryPassAtOnce)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
    p.Problem().SolveState.RequestStop();
    EXPECT_EQ(p.Solve(), SP_NO_KEY);
    EXPECT_TRUE(p.Keys.Empty());
    EXPECT_TRUE(p.Problem().SolveState.IsStopped());
    EXPECT_EQ(p.Problem().NodeCounter.load(), 0u);
}

// Raises a skip request (or a pause of another thread) at the given progress call of the driver.
int SkipAtCall = 0;
u8 SkipMode = 0;
bool PauseInstead = false;
// Before the skip request, a pause of another thread (5), which the request saves.
bool PauseBeforeSkip = false;
int ProgressCalls = 0;
TProblemContext* SkipProblem = nullptr;

void RaiseSkipAtCall(const TChessboard*, unsigned long long)
{
    if (++ProgressCalls != SkipAtCall || !SkipProblem) return;
    if (PauseInstead) {
        SkipProblem->SolveState.Pause(7);
        return;
    }
    if (PauseBeforeSkip) SkipProblem->SolveState.Pause(5);
    SkipProblem->SolveState.RequestSkip(SS_ALL_THREADS, 7, SkipMode);
}

// A pause of another thread does not hold this driver.
TEST(SolveDriver, PauseOfAnotherThreadLeavesTheSolveAlone)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
    const TGlobalGuard skipProblem(SkipProblem, &p.Problem());
    const TGlobalGuard pauseInstead(PauseInstead, true);
    SkipAtCall = 1;
    ProgressCalls = 0;
    const TGlobalGuard progressHook(ProgressCallback, RaiseSkipAtCall);
    p.Solve();
    EXPECT_EQ(p.KeyNames(), SplitWords("b1b7 b1g1 f5f6 f5g6"));
    EXPECT_EQ(p.Problem().SolveState.GetState(), SS_PAUSE);
}

// A pause or a skip left from before the solve goes back to run when the driver starts, the target it was
// aimed at staying as it was; every key is found.
TEST(SolveDriver, TheStartGoesBackToRunAndLeavesTheTarget)
{
    const struct { u8 State; u16 Target; } kCases[] = {{SS_PAUSE, 3}, {SS_SKIPMOVE, 5}, {SS_PAUSE, SS_ALL_THREADS}};
    for (const auto& c : kCases) {
        TDriverProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
        TSolveState& st = p.Problem().SolveState;
        ASSERT_TRUE(st.Raise(c.State, c.Target));
        EXPECT_EQ(p.Solve(), SP_KEY_FOUND);
        EXPECT_EQ(p.KeyNames(), SplitWords("b1b7 b1g1 f5f6 f5g6")) << "state " << (int)c.State;
        EXPECT_EQ(st.GetState(), SS_RUN) << "state " << (int)c.State;
        EXPECT_EQ(st.GetTarget(), c.Target) << "state " << (int)c.State;
    }
}

// A skip request puts off the move before the next one; the key that takes its place is searched, not
// judged by the put-off move's result. The rook's moves come first: b2 ... b6, then the key b7.
TEST(SolveDriver, SkipRequestPutsOffTheMoveAndKeepsEveryKey)
{
    for (const u8 mode : {0, 1, 2}) {
        TDriverProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
        const TGlobalGuard skipProblem(SkipProblem, &p.Problem());
        SkipMode = mode;
        SkipAtCall = 5;
        ProgressCalls = 0;
        const TGlobalGuard progressHook(ProgressCallback, RaiseSkipAtCall);
        p.Solve();
        EXPECT_EQ(p.KeyNames(), SplitWords("b1b7 b1g1 f5f6 f5g6")) << "mode " << (int)mode;
        EXPECT_EQ(p.Problem().SolveState.GetState(), SS_RUN) << "mode " << (int)mode;
        EXPECT_GT(ProgressCalls, 5);
    }
}

// The driver serves a skip request at its first-move level and then runs on: the state goes back to run,
// whatever state the request saved (here a pause of another thread, in force when the user skipped), and
// whatever the skip mode.
TEST(SolveDriver, ASkipServedByTheDriverLeavesTheSolveRunning)
{
    const struct {
        u8 Mode;
        bool PauseFirst;
    } cases[] = {{0, false}, {0, true}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        TDriverProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
        const TGlobalGuard skipProblem(SkipProblem, &p.Problem());
        const TGlobalGuard pauseFirst(PauseBeforeSkip, c.PauseFirst);
        SkipMode = c.Mode;
        SkipAtCall = 5;
        ProgressCalls = 0;
        const TGlobalGuard progressHook(ProgressCallback, RaiseSkipAtCall);
        p.Solve();
        EXPECT_EQ(p.KeyNames(), SplitWords("b1b7 b1g1 f5f6 f5g6")) << "mode " << (int)c.Mode;
        EXPECT_EQ(p.Problem().SolveState.GetState(), SS_RUN) << "mode " << (int)c.Mode << " pause " << c.PauseFirst;
        EXPECT_EQ(p.Problem().SolveState.GetTarget(), SS_ALL_THREADS) << "mode " << (int)c.Mode;
        EXPECT_GT(ProgressCalls, 5);
    }
}

int HeuristicPassProgressCalls = 0;
void CountProgressCall(const TChessboard* board, unsigned long long)
{
    ++ProgressCalls;
    if (board && board->Pass == 1) ++HeuristicPassProgressCalls;
}

// With no special heuristic chosen, the heuristic pass still runs and searches every legal first move;
// the final pass searches only what it left doubtful (a refutation resting on a repetition). The keys stay
// exactly those of the problem. Both modes: safe and quick.
TEST(SolveDriver, WithoutSpecialHeuristicsTheHeuristicPassRunsToo)
{
    for (const bool safe : {true, false}) {
        TSearchProblem reference;
        std::string error;
        ASSERT_TRUE(reference.SetUp(CookedFen, 5, error)) << error;
        const size_t legal = reference.LegalFirstMoves().size();
        TDriverProblem p;
        ASSERT_TRUE(p.SetUp(CookedFen, 5, true, safe, error)) << error;
        // The choice would pick heuristics (SH_3MOVESTOMATE on every position): the solve runs without any.
        p.Problem().bSpecialHeuristicsOff = 1;
        ProgressCalls = HeuristicPassProgressCalls = 0;
        const TGlobalGuard progressHook(ProgressCallback, CountProgressCall);
        const i8 result = p.Solve();
        EXPECT_EQ(result, SP_KEY_FOUND);
        EXPECT_EQ(p.Board().Heur, 0u);
        EXPECT_EQ(p.KeyNames(), SplitWords("b1b7 b1f1 b1g1 f5f6 f5g5 f5g6")) << "safe " << safe;
        EXPECT_EQ((size_t)HeuristicPassProgressCalls, legal) << "safe " << safe;
        EXPECT_GE((size_t)ProgressCalls, legal) << "safe " << safe;
        EXPECT_EQ(p.Board().Pass, 2);
    }
}

int PrePassProgressCalls = 0;
void CountPrePassProgressCall(const TChessboard* board, unsigned long long)
{
    ++ProgressCalls;
    if (board && board->Pass == 0) ++PrePassProgressCalls;
}

// The progress hook hears of every first move that became a key, also of one the register pre-pass
// proved: each legal first move is reported once, the pre-pass keys while the pre-pass runs.
TEST(SolveDriver, AKeyOfThePrePassIsReportedToTheProgressHook)
{
    TSearchProblem reference;
    std::string error;
    ASSERT_TRUE(reference.SetUp(CookedFen, 2, error)) << error;
    const size_t legal = reference.LegalFirstMoves().size();
    // The register kept: the passes start with the pre-pass.
    const TClearRegisterOption option(false);
    TDriverProblem p;
    ASSERT_TRUE(p.SetUp(CookedFen, 2, true, false, error)) << error;
    p.Problem().bSpecialHeuristicsOff = 1;
    ProgressCalls = PrePassProgressCalls = 0;
    const TGlobalGuard progressHook(ProgressCallback, CountPrePassProgressCall);
    EXPECT_EQ(p.Solve(false), SP_KEY_FOUND);
    EXPECT_EQ(p.KeyNames(), SplitWords("f5g6"));
    EXPECT_EQ(PrePassProgressCalls, 1);
    EXPECT_EQ((size_t)ProgressCalls, legal);
}

// When the final pass is switched off (no edge heuristic with the caller's stop flag), the heuristic
// pass is the only one and must still run, even with no special heuristic chosen: its mates are keys.
TEST(SolveDriver, HeuristicPassRunsWhenTheFinalPassIsSwitchedOff)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(CookedFen, 4, true, true, error)) << error;
    const i8 result = SolveProblem<false>(&p.Board(), p.Problem().Plies, &p.Keys, true, false, true, false, true);
    EXPECT_EQ(result, SP_KEY_FOUND);
    EXPECT_EQ(p.KeyNames(), SplitWords("b1b7 b1g1 f5f6 f5g6"));
    EXPECT_GT(p.Problem().NodeCounter.load(), 0u);
}

TEST(SolveDriver, PrepareOnlyAndRequiredHeuristicsSearchNothing)
{
    {
        TDriverProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
        EXPECT_EQ(p.Solve(true, true), SP_PREPARED_ONLY);
        EXPECT_TRUE(p.Keys.Empty());
        EXPECT_EQ(p.Problem().NodeCounter.load(), 0u);
    }
    {
        TDriverProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
        p.Problem().RequiredHeuristics = SH_KEEPKINGONTHEEDGE;
        EXPECT_EQ(p.Solve(), SP_REQUIRED_HEURISTICS_MISSING);
        EXPECT_TRUE(p.Keys.Empty());
        EXPECT_EQ(p.Problem().NodeCounter.load(), 0u);
    }
}

// A quiet root move after which every escape is a pawn step that can never promote (the Black pieces are
// jammed in the corner) is entered in the first-move map by the root preparation: the position after it
// with the listed pawn squares. The map then holds a real entry, and the choice adds SH_ZUGZWANG.
TEST(SolveDriver, TheRootPreparationEntersAJammedPositionInTheFirstMoveMap)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/2p4p/6N1/p7/P7/6b1/2K1ppp1/4krrb w - - 0 1", 16, false, false, error)) << error;
    EXPECT_FALSE(p.Problem().HasRealFirstMoveEntry());
    EXPECT_EQ(p.Solve(true, true), SP_PREPARED_ONLY);
    const TMove kingStep{Sq("c2"), Sq("c1"), 0, 0};
    EXPECT_TRUE(p.Problem().IsMoveInFirstMoveMap(kingStep));
    EXPECT_TRUE(p.Problem().HasRealFirstMoveEntry());
    const auto it = p.Problem().FirstMoveRecords.find(FirstMoveKey(kingStep));
    ASSERT_NE(it, p.Problem().FirstMoveRecords.end());
    EXPECT_EQ(it->second.Reference.Fields[Sq("c1")], WKING);
    EXPECT_EQ(it->second.Reference.Fields[Sq("c2")], EMPTY);
    ASSERT_GT(it->second.Count, 0);
    for (int i = 0; i < it->second.Count; ++i) EXPECT_EQ(it->second.Reference.Fields[it->second.Fields[i]], BPAWN) << i;
    EXPECT_NE(p.Board().Heur & SH_ZUGZWANG, 0u);
}

TEST(SolveDriver, ReportsEachKeyWithItsTextAndTheEndOnce)
{
    TCallbackLog log;
    const TGlobalGuard callbackLog(CallbackLog, &log);
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, true, false, error)) << error;
    p.Problem().SolutionFoundCallback = RecordSolution;
    p.Problem().KeyFoundRequest = 1;
    EXPECT_EQ(p.Solve(), SP_KEY_FOUND);
    std::sort(log.Texts.begin(), log.Texts.end());
    EXPECT_EQ(log.Texts, (std::vector<std::string>{"Ka6-b6", "Ne8-c7"}));
    EXPECT_EQ(log.EndCalls, 1);
    EXPECT_EQ(p.Problem().KeyFoundMark, 1);
    // The heuristics under which the key was found are kept for later analyses.
    EXPECT_EQ(p.Problem().SolvingHeuristics.Kind, 1);
    EXPECT_EQ(std::memcmp(p.Problem().SolvingHeuristics.Position, p.Board().Fields, 64), 0);
}

void StopAtTheRelaxation(TProblemContext& problem, TSolvePhase phase)
{
    if (phase == TSolvePhase::Relaxation) problem.SolveState.RequestStop();
}

// A stop that comes while the first moves are prepared: the passes still run their prologues and end at
// their first move, the end is notified once, and the stop reads neither as a key nor as "undecided".
TEST(SolveDriver, AStopDuringThePreparationEndsThePassesAndNotifiesTheEnd)
{
    TCallbackLog log;
    const TGlobalGuard callbackLog(CallbackLog, &log);
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
    p.Problem().SolutionFoundCallback = RecordSolution;
    p.Problem().PhaseHook = StopAtTheRelaxation;
    const i8 result = p.Solve();
    p.Problem().PhaseHook = nullptr;
    EXPECT_TRUE(p.Problem().SolveState.IsStopped());
    // Only what the preparation proved before the stop is listed, and every such move is a key.
    const std::vector<std::string> keys = SplitWords("b1b7 b1g1 f5f6 f5g6");
    for (const std::string& key : p.KeyNames()) EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    EXPECT_EQ(result, p.Keys.Empty() ? SP_NO_KEY : SP_KEY_FOUND);
    EXPECT_TRUE(p.Keys.Undecided.empty());
    EXPECT_EQ(log.Texts.size(), p.Keys.Size());
    EXPECT_EQ(log.EndCalls, 1);
    EXPECT_EQ(p.Board().Pass, 2);
}

int SingleQueenPhases = 0;
void CountSingleQueenPhase(TProblemContext&, TSolvePhase phase)
{
    if (phase == TSolvePhase::SingleQueen) ++SingleQueenPhases;
}

// The single-queen mate's level search in an all-solutions solve: the keys it proves stay in the list of
// first moves, and the passes search every move again, so that every key of the problem is found, each
// reported once, and no other.
TEST(SolveDriver, AllSolutionsFindEveryKeyAfterTheSingleQueenLevelSearch)
{
    for (const char* fen : {"6k1/8/5K2/8/8/8/8/Q7 w - - 0 1", "k7/8/2K5/8/8/8/8/7Q w - - 0 1",
                            "7k/8/8/5K2/8/8/8/1Q6 w - - 0 1", "k7/p7/P1K5/8/8/8/8/7Q w - - 0 1"}) {
        SCOPED_TRACE(fen);
        TDriverProblem exact;
        std::string error;
        ASSERT_TRUE(exact.SetUp(fen, 3, true, false, error)) << error;
        exact.Problem().bSpecialHeuristicsOff = 1;
        exact.Solve();
        ASSERT_FALSE(exact.Keys.Empty());

        TCallbackLog log;
        const TGlobalGuard callbackLog(CallbackLog, &log);
        TDriverProblem p;
        ASSERT_TRUE(p.SetUp(fen, 3, true, false, error)) << error;
        p.Problem().HeaderHeuristics[(i32)SH_SINGLEQUEENMATE] = "";
        p.Problem().SolutionFoundCallback = RecordSolution;
        p.Problem().PhaseHook = CountSingleQueenPhase;
        SingleQueenPhases = 0;
        EXPECT_EQ(p.Solve(), SP_KEY_FOUND);
        p.Problem().PhaseHook = nullptr;
        EXPECT_GT(SingleQueenPhases, 0);
        EXPECT_EQ(p.KeyNames(), exact.KeyNames());
        EXPECT_EQ(log.Texts.size(), p.Keys.Size());
        std::vector<std::string> texts = log.Texts;
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end()) << "a key reported twice";

        // With StopOnDual the level search's keys do not end the solve unreported: the passes find and
        // report keys until the second one.
        TCallbackLog dualLog;
        const TGlobalGuard dualCallbackLog(CallbackLog, &dualLog);
        TDriverProblem dual;
        ASSERT_TRUE(dual.SetUp(fen, 3, true, false, error)) << error;
        dual.Problem().HeaderHeuristics[(i32)SH_SINGLEQUEENMATE] = "";
        dual.Problem().OptionFlags |= PO_STOPONDUAL;
        dual.Problem().SolutionFoundCallback = RecordSolution;
        EXPECT_EQ(dual.Solve(), SP_KEY_FOUND);
        EXPECT_FALSE(dualLog.Texts.empty());
        for (const std::string& key : dual.KeyNames()) {
            const std::vector<std::string> all = exact.KeyNames();
            EXPECT_NE(std::find(all.begin(), all.end(), key), all.end()) << key;
        }
    }
}

TEST(SolveDriver, MateInOneAndAMoveThatIsNoKeyInSingleSolutionMode)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("2b1r1nr/3p1K1k/4pp1b/6pP/3qn2p/4pp2/6p1/8 w - g6 0 1", 1, false, true, error)) << error;
    EXPECT_EQ(p.Solve(), SP_KEY_FOUND);
    EXPECT_EQ(p.KeyNames(), SplitWords("h5g6"));
}

// Start positions the engine must refuse, each with the driver's own message, never a crash.
TEST(SolveDriver, BadStartPositionsGiveTheDriversMessages)
{
    const struct { const char* Fen; int N; const char* Message; } kCases[] = {
        {"k7/8/8/8/8/3K4/8/7Q w - - 0 1", 2, "Black king cannot be checked in the mate task starting postition."},
        {"k7/8/8/8/8/3K4/8/7P w - - 0 1", 2, "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"k7/8/8/8/8/8/8/7Q w - - 0 1", 2, "Illegal number of kings."},
        {"k7/8/8/8/8/3K4/8/6Q1 w - - 0 1", 301, "Stipulation too long: #301 (at most 300 moves)"},
    };
    for (const auto& c : kCases) {
        TFenProblem fen;
        std::string error;
        EXPECT_FALSE(fen.SetUp(c.Fen, c.N, error));
        EXPECT_EQ(error, c.Message) << c.Fen;
    }
    // The check of a mate-defence task (Black to move) looks at the white king.
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/8/8/8/3K4/8/6Q1 w - - 0 1", 2, true, false, error)) << error;
    TChessboard& board = p.Board();
    board.Fields[MakeSquare(3, 2)] = EMPTY;
    board.Fields[MakeSquare(7, 1)] = WKING;
    board.Fields[MakeSquare(6, 0)] = EMPTY;
    board.Fields[MakeSquare(7, 7)] = BROOK;
    try {
        CheckStartPositionForTask(board, 4, true, nullptr);
        ADD_FAILURE() << "a checked white king was accepted";
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), WhiteKingInCheckText);
    }
}

// The developer tool's solve-fen refuses a move count out of range with a message that names the count typed.
TEST(SolveDriver, SolveFenNamesTheMoveCountGivenInItsMessage)
{
    const struct { const char* Given; const char* Message; } kCases[] = {
        {"-5", "Invalid stipulation: #-5"},
        {"0", "Invalid stipulation: #0"},
        {"-99999999999999999999", "Invalid stipulation: #-99999999999999999999"},
        {"301", "Stipulation too long: #301 (at most 300 moves)"},
        {"250000", "Stipulation too long: #250000 (at most 300 moves)"},
        {"99999999999999999999", "Stipulation too long: #99999999999999999999 (at most 300 moves)"},
    };
    for (const auto& c : kCases) {
        std::string fen = "k7/8/8/8/8/3K4/8/6Q1 w - - 0 1", given = c.Given;
        char* argv[] = {fen.data(), given.data()};
        testing::internal::CaptureStdout();
        const int rc = RunSolveFenCommand(2, argv);
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 1) << c.Given;
        const size_t from = line.find(" result error "), to = line.find(" nodes ");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << line;
        EXPECT_EQ(line.substr(from + 14, to - from - 14), c.Message) << line;
    }
}

// The console solves exit non-zero when a problem ends in an error (a FEN refused, a position without a king,
// a problem of the file that cannot be read), so that a script can tell; a run whose problems all end
// without one exits 0. A file whose FEN lines carry more after the placement (a comment, the answer, the
// rest of a full FEN) reads and solves every problem.
TEST(SolveDriver, ConsoleSolvesExitNonZeroWhenAProblemEndsInAnError)
{
    const struct { const char* Fen; int Exit; const char* Result; } kFens[] = {
        {"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 0, " result mate "},
        {"k7/8/8/8/8/3K4/8", 1, " result error "},
        {"8/8/8/8/8/3K4/8/6Q1 w - - 0 1", 1, " result error "},
    };
    for (const auto& c : kFens) {
        std::vector<std::string> args = {c.Fen, "2", "--no-precalc", "--offline"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        const int rc = RunSolveFenCommand((int)argv.size(), argv.data());
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, c.Exit) << c.Fen;
        EXPECT_NE(line.find(c.Result), std::string::npos) << line;
    }

    const std::string magazine = "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2", promotion = "7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8";
    const std::string lines[] = {magazine + " // from a magazine", promotion + " Answer: e7-e8N", promotion + " /* checked */",
                                 magazine, magazine + " // w - - 0 1 from a magazine"};
    std::string file = "UTF-8\n";
    int id = 0;
    for (const std::string& line : lines) file += "\n" + std::to_string(++id) + " #2\n{\n\tFEN: " + line + "\n}\n";
    TTestFolder folder("bench-solve");
    const struct { const char* Case; std::string Text; int Exit; size_t Mates; } kFiles[] = {
        {"more on the FEN lines", file, 0, 5},
        {"a problem that cannot be read", file + "\n9 #2\n{\n\tFEN: " + magazine + " b - - 0 1\n}\n", 1, 5},
    };
    for (const auto& c : kFiles) {
        SCOPED_TRACE(c.Case);
        const std::filesystem::path path = folder / "problems.cp";
        TTestFolder::WriteBytes(path, c.Text);
        std::vector<std::string> args = {path.string(), "--no-precalc", "--offline"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int rc = RunSolveFileCommand((int)argv.size(), argv.data());
        const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.Exit) << err;
        size_t mates = 0;
        for (size_t at = out.find(" result mate "); at != std::string::npos; at = out.find(" result mate ", at + 1)) ++mates;
        EXPECT_EQ(mates, c.Mates) << out;
        EXPECT_NE(out.find("problem 1 #2 keys Nb5:d6 "), std::string::npos) << out;
        EXPECT_NE(out.find("problem 2 #2 keys e7-e8N "), std::string::npos) << out;
    }
}

// kvbench solves with the tables of its own folder when the build made them, with the folder named by --precalc
// in their place, and with none under --no-precalc; naming both is refused.
TEST(SolveDriver, PrecalcFolderOfTheBenchIsItsOwnUnlessOneIsNamedOrNoneWanted)
{
    TTestFolder withTables("bench-precalc"), without("bench-precalc-none");
    std::filesystem::create_directories(withTables / "Precalc");
    const std::filesystem::path named = without / "named";
    const struct { const char* Case; bool NoPrecalc; bool Named; bool OwnHasTables; bool OwnKnown; std::filesystem::path Want; } kCases[] = {
        {"own tables", false, false, true, true, withTables.Path()},
        {"own folder without tables", false, false, false, true, {}},
        {"own folder unknown", false, false, false, false, {}},
        {"named folder", false, true, true, true, named},
        {"no data", true, false, true, true, {}},
    };
    for (const auto& c : kCases) {
        TSolveRunOptions options;
        options.bNoPrecalc = c.NoPrecalc;
        if (c.Named) options.PrecalcFolder = named.string();
        const std::filesystem::path own = !c.OwnKnown ? std::filesystem::path() : c.OwnHasTables ? withTables.Path() : without.Path();
        EXPECT_EQ(ChoosePrecalcFolder(options, own), c.Want) << c.Case;
    }
    for (const std::vector<std::string>& tail : {std::vector<std::string>{"--no-precalc", "--precalc", named.string()},
                                                 std::vector<std::string>{"--precalc", named.string(), "--no-precalc"}}) {
        std::vector<std::string> args = {"k7/8/8/8/8/3K4/8/6Q1 w - - 0 1", "2"};
        args.insert(args.end(), tail.begin(), tail.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSolveFenCommand((int)argv.size(), argv.data()), 2);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("usage:"), std::string::npos);
    }
    // The folder named must hold "Precalc": naming the tables' folder itself, or one without tables, is refused
    // instead of solving without them.
    for (const std::filesystem::path& folder : {withTables / "Precalc", without.Path()}) {
        std::vector<std::string> args = {"k7/8/8/8/8/3K4/8/6Q1 w - - 0 1", "2", "--precalc", folder.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSolveFenCommand((int)argv.size(), argv.data()), 2) << folder;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("no \"Precalc\" folder in"), std::string::npos) << folder;
    }
}

// A stipulation the ply stack cannot hold is refused by the driver itself instead of overrunning it.
TEST(SolveDriver, RefusesAStipulationLongerThanThePlyStack)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(CookedFen, 4, true, false, error)) << error;
    EXPECT_THROW(SolveProblem<false>(&p.Board(), 601, &p.Keys, false, false, true, false, false), ChessException);
    EXPECT_THROW(SolveProblem<false>(&p.Board(), 0, &p.Keys, false, false, true, false, false), ChessException);
}

TEST(SolveDriver, CheckStartPositionFillsTheMaterialStatistics)
{
    TDriverProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", 3, true, false, error)) << error;
    p.Problem().NodeCounter = 99;
    p.Problem().DefenceNodeCounter = 77;
    CheckStartPositionForTask(p.Board(), 5, true, nullptr);
    const u8* m = p.Problem().StartMaterial;
    // Figures with kings 4 (2 white), pawns 4 (2 white).
    const u8 expected[10] = {4, 4, 2, 2, 2, 2, 8, 4, 4, 0};
    EXPECT_EQ(std::vector<u8>(m, m + 10), std::vector<u8>(expected, expected + 10));
    EXPECT_EQ(p.Problem().NodeCounter.load(), 0u);
    EXPECT_EQ(p.Problem().DefenceNodeCounter.load(), 0u);
    EXPECT_EQ(p.Board().PliesLeft, 5);
    EXPECT_EQ(p.Board().RootPliesLeft, 5);
}

// Problems read from a problem file: a position with the black king in check is reported, the others
// solve.
TEST(SolveDriver, BadProblemOfAFileIsReportedAndTheOthersSolve)
{
    const std::string text =
        "UTF-8\n\n"
        "1 #2\n{\n\tFEN: k7/8/8/8/8/3K4/8/7Q\n}\n\n"
        "2 #2\n{\n\tFEN: 8/5P1k/5K2/8/8/8/8/8\n}\n";
    TProblemMap map;
    ReadProblemText(text, map);
    ASSERT_EQ(map.size(), 2u);
    TSolveRunOptions options;
    options.bAllSolutions = true;
    const TSolveRunReport bad = SolveProblemForBench(*map.at(1), options);
    const std::string line = FormatSolveRunReport(bad);
    EXPECT_EQ(line.rfind(std::string("problem 1 #2 keys - result error ") + BlackKingInCheckText + " nodes 0 ms ", 0), 0u) << line;
    const TSolveRunReport good = SolveProblemForBench(*map.at(2), options);
    EXPECT_EQ(good.Result, "mate");
    EXPECT_EQ(good.Keys, (std::vector<std::string>{"f7-f8R"}));
}

} // namespace

// Without the final pass (the caller's "stop the final pass without edge heuristics"), first moves that
// the heuristic pass left open are reported as undecided, never as refuted: the result is not "no key"
// and each of them is listed. A pass that decided everything reports as before.
TEST(SolveDriver, FirstMovesLeftOpenWithoutTheFinalPassAreUndecided)
{
    struct TCase {
        const char* Fen;
        int N;
        u32 Forced;        // heuristics forced for the passes before the last (0: none at all)
        bool StopFinal;    // no final pass unless an edge heuristic is active
        i8 Result;
        const char* Keys;  // "-" none
        bool AllUndecided; // every legal first move but the keys listed as undecided; else none
    };
    const TCase cases[] = {
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, SH_ZUGZWANG, true, SP_UNDECIDED, "-", true},
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, SH_ZUGZWANG, false, SP_KEY_FOUND, "h1h3", false},
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, 0, true, SP_KEY_FOUND, "h1h3", false},
        {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, SH_ZUGZWANG, true, SP_UNDECIDED, "-", true},
        {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, 0, true, SP_NO_KEY, "-", false},
        {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, SH_ZUGZWANG, false, SP_NO_KEY, "-", false},
    };
    for (const TCase& c : cases) {
        TDriverProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, true, false, error)) << error;
        p.Problem().ForcedHeuristics = c.Forced;
        p.Problem().bSpecialHeuristicsOff = c.Forced == 0 ? 1 : 0;
        const std::string label = std::string(c.Fen) + " forced " + std::to_string(c.Forced) + (c.StopFinal ? " without final pass" : "");
        TSearchProblem legalMoves;
        ASSERT_TRUE(legalMoves.SetUp(c.Fen, c.N, error)) << error;
        std::vector<std::string> open;
        for (const TMove& m : legalMoves.LegalFirstMoves()) open.push_back(MoveName(m));
        const i8 result = SolveProblem<false>(&p.Board(), p.Problem().Plies, &p.Keys, c.StopFinal, false, true, false, true);
        EXPECT_EQ(result, c.Result) << label;
        const std::vector<std::string> keys = std::string(c.Keys) == "-" ? std::vector<std::string>{} : SplitWords(c.Keys);
        EXPECT_EQ(p.KeyNames(), keys) << label;
        std::vector<std::string> expectedOpen;
        if (c.AllUndecided)
            for (const std::string& m : open)
                if (std::find(keys.begin(), keys.end(), m) == keys.end()) expectedOpen.push_back(m);
        std::sort(expectedOpen.begin(), expectedOpen.end());
        EXPECT_EQ(SortedMoveNames(p.Keys.Undecided), expectedOpen) << label;
    }
}
