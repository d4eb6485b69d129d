#include "solving/run/HeuristicsPrompt.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "problems/ProblemContext.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/run/HeuristicsChoice.h"
#include "solving/progress/SolvingClock.h"

namespace {

// The choice accepted in the dialog during the current solve: one record for the whole process. Kind 0: empty;
// 1: made for a solve; -1: made for a continuation analysis. The squares are those of the board the dialog
// was shown for.
struct TLastHeuristicsChoice {
    i8 Kind = 0;
    TPositionSquares Squares{};
    THeuristicsChoice Choice;
};

std::mutex ChoicesLock;
TLastHeuristicsChoice LastHeuristicsChoice;
// Milliseconds the dialog was open, per problem whose solve or analysis thread runs. Not one count for the
// process: solves of several problems run at once, each thread that starts would set it to 0, and every solve
// would subtract every dialog's time. A solve would then report a time short by the minutes another
// problem's dialog stood open while it searched (down to 0), or, its own dialog's time zeroed by a thread
// that started meanwhile, one long by the minutes its own dialog stood open: plainly wrong solving times.
std::map<const TProblemContext*, u64> DialogTimes;
// One heuristics dialog in the process at a time.
std::atomic<bool> DialogOpen{false};

// True when a choice is remembered: every later request is answered with it, without the dialog. It changes the
// board only when it was made on the asking problem's start position. The choice carries, besides the board's
// heuristics and the search state's parameters, the problem's own settings that the dialog writes (key line and
// diagonal, the sea snake's "only after" moves, the zugzwang positions): the heuristics read them, and without
// them a choice taken over by another problem of the same position would name heuristics without their data.
bool TakeRemembered(TChessboard& board)
{
    std::lock_guard<std::mutex> guard(ChoicesLock);
    if (LastHeuristicsChoice.Kind == 0) return false;
    const TChessboard* start = board.Problem->StartBoard;
    if (start && std::memcmp(LastHeuristicsChoice.Squares.data(), start->Fields, 64) == 0) ApplyHeuristicsChoice(board, LastHeuristicsChoice.Choice);
    return true;
}

void Remember(const TChessboard& board, u64 dialogMs, bool bAccepted)
{
    std::lock_guard<std::mutex> guard(ChoicesLock);
    DialogTimes[board.Problem] += dialogMs;
    if (!bAccepted) return;
    LastHeuristicsChoice.Kind = board.Problem->ContinuationAnalysisActive ? -1 : 1;
    std::memcpy(LastHeuristicsChoice.Squares.data(), board.Fields, 64);
    LastHeuristicsChoice.Choice = CaptureHeuristicsChoice(board);
}

}  // namespace

bool AskHeuristicsForWindow(TChessboard& board, u8 count, const TMove* moves)
{
    TProblemContext* problem = board.Problem;
    const auto& hooks = GetSolvingWindowHooks();
    if (!problem || !hooks.AskHeuristics) return true;
    // A solve stopped while it waits for the dialog (another problem's is open) asks nothing: its thread would
    // otherwise wait, and hold the stopped run, until someone answered a question about a run already stopped.
    while (DialogOpen.exchange(true)) {
        if (problem->SolveState.IsStopped()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (TakeRemembered(board)) {
        DialogOpen = false;
        return true;
    }
    // The clock and the busy indicator stand still while the dialog is open.
    const bool bClock = bClockRunning.load() != 0;
    if (bClock) {
        if (hooks.SetClockTimer) hooks.SetClockTimer(problem->Id, false);
        bClockRunning = 0;
    }
    const bool bBusy = hooks.SetBusyIndicator && hooks.GetBusyIndicatorCount && hooks.GetBusyIndicatorCount() != 0;
    if (bBusy) hooks.SetBusyIndicator(0);
    const auto start = std::chrono::steady_clock::now();
    int result = 2;
    try {
        // Stopped meanwhile: answered as Cancel, for the same reason.
        result = problem->SolveState.IsStopped() ? 2 : hooks.AskHeuristics(board, count, moves);
    } catch (...) {
        result = 0;
    }
    const u64 ms = (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Remember(board, ms, result == 1);
    DialogOpen = false;
    if (bBusy) hooks.SetBusyIndicator(1);
    if (bClock) {
        if (hooks.SetClockTimer) hooks.SetClockTimer(problem->Id, true);
        bClockRunning = 1;
    }
    return result == 1;
}

void BeginHeuristicsPrompts(TProblemContext& problem)
{
    {
        std::lock_guard<std::mutex> guard(ChoicesLock);
        LastHeuristicsChoice.Kind = 0;
        DialogTimes[&problem] = 0;
    }
    problem.AskHeuristicsCallback = &AskHeuristicsForWindow;
}

void EndHeuristicsPrompts(TProblemContext& problem)
{
    problem.AskHeuristicsCallback = nullptr;
    std::lock_guard<std::mutex> guard(ChoicesLock);
    DialogTimes.erase(&problem);
}

u64 GetHeuristicsDialogTimeMs(const TProblemContext& problem)
{
    std::lock_guard<std::mutex> guard(ChoicesLock);
    const auto found = DialogTimes.find(&problem);
    return found == DialogTimes.end() ? 0 : found->second;
}
