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

struct TRememberedChoice {
    bool bSet = false;
    TPositionSquares Squares{};  // the start position of the problem the choice was made for
    THeuristicsChoice Choice;
    u64 DialogMs = 0;
};

std::mutex ChoicesLock;
std::map<const TProblemContext*, TRememberedChoice> Choices;
// One heuristics dialog in the process at a time.
std::atomic<bool> DialogOpen{false};

bool TakeRemembered(TChessboard& board)
{
    std::lock_guard<std::mutex> guard(ChoicesLock);
    const auto found = Choices.find(board.Problem);
    if (found == Choices.end() || !found->second.bSet) return false;
    // A board of another position than the one chosen for keeps the engine's choice.
    const TChessboard* start = board.Problem->StartBoard;
    if (start && std::memcmp(found->second.Squares.data(), start->Fields, 64) == 0) ApplyHeuristicsChoice(board, found->second.Choice);
    return true;
}

void Remember(const TChessboard& board, u64 dialogMs, bool bAccepted)
{
    std::lock_guard<std::mutex> guard(ChoicesLock);
    TRememberedChoice& entry = Choices[board.Problem];
    entry.DialogMs += dialogMs;
    if (!bAccepted) return;
    entry.bSet = true;
    if (board.Problem->StartBoard) std::memcpy(entry.Squares.data(), board.Problem->StartBoard->Fields, 64);
    entry.Choice = CaptureHeuristicsChoice(board);
}

}  // namespace

bool AskHeuristicsForWindow(TChessboard& board, u8 count, const TMove* moves)
{
    TProblemContext* problem = board.Problem;
    const auto& hooks = GetSolvingWindowHooks();
    if (!problem || !hooks.AskHeuristics) return true;
    while (DialogOpen.exchange(true)) {
        if (problem->SolveState.IsStopped()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (TakeRemembered(board)) {
        DialogOpen = false;
        return true;
    }
    const bool bClock = bClockRunning.load() != 0;
    if (bClock && hooks.SetClockTimer) hooks.SetClockTimer(problem->Id, false);
    // While the dialog waits for the user the solve counts as ended (the program icon, not the paused one),
    // and as started again once it closes.
    const bool bBusyEnded = hooks.SetBusyIndicator && hooks.GetBusyCount && hooks.GetBusyCount() != 0;
    if (bBusyEnded) hooks.SetBusyIndicator(0);
    const auto start = std::chrono::steady_clock::now();
    int result = 2;
    try {
        result = problem->SolveState.IsStopped() ? 2 : hooks.AskHeuristics(board, count, moves);
    } catch (...) {
        result = 0;
    }
    const u64 ms = (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Remember(board, ms, result == 1);
    DialogOpen = false;
    if (bBusyEnded) hooks.SetBusyIndicator(1);
    if (bClock && hooks.SetClockTimer) hooks.SetClockTimer(problem->Id, true);
    return result == 1;
}

void BeginHeuristicsPrompts(TProblemContext& problem)
{
    {
        std::lock_guard<std::mutex> guard(ChoicesLock);
        Choices[&problem] = TRememberedChoice{};
    }
    problem.AskHeuristicsCallback = &AskHeuristicsForWindow;
}

void EndHeuristicsPrompts(TProblemContext& problem)
{
    problem.AskHeuristicsCallback = nullptr;
    std::lock_guard<std::mutex> guard(ChoicesLock);
    Choices.erase(&problem);
}

u64 GetHeuristicsDialogTimeMs(const TProblemContext& problem)
{
    std::lock_guard<std::mutex> guard(ChoicesLock);
    const auto found = Choices.find(&problem);
    return found == Choices.end() ? 0 : found->second.DialogMs;
}
