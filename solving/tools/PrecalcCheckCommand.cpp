#include "solving/tools/PrecalcCheckCommand.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "core/Chessboard.h"
#include "core/MaterialCounts.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "solving/state/SolvingRegistry.h"
#include "solving/progress/StatusText.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/progress/SolvingClock.h"

namespace {

TPrecalcToolWindowHooks Hooks;

bool OnGuiThread() { return Hooks.IsGuiThread && Hooks.IsGuiThread(); }

} // namespace

void InstallPrecalcToolWindowHooks(const TPrecalcToolWindowHooks& hooks) { Hooks = hooks; }
const TPrecalcToolWindowHooks& GetPrecalcToolWindowHooks() { return Hooks; }

TPrecalcCheckUi MakePrecalcToolUi()
{
    TPrecalcCheckUi ui;
    if (Hooks.Ask) ui.Ask = Hooks.Ask;
    ui.SetStatus = [](const std::wstring& text) {
        if (Hooks.SetStatus) Hooks.SetStatus(text);
        else SetStatusText(text);
    };
    ui.Repaint = [] {
        if (const auto repaint = GetSolvingWindowHooks().Repaint) repaint();
    };
    if (Hooks.InvalidateStatusArea) ui.RepaintStatusArea = Hooks.InvalidateStatusArea;
    return ui;
}

uint32_t VerifyPrecalculatedData(void* parameter)
{
    const bool bPartial = ((uintptr_t)parameter & 0xFFFF) != 0;
    TProblemContext* problem = GetSolvingWindowHooks().GetCurrentProblem ? GetSolvingWindowHooks().GetCurrentProblem() : nullptr;
    if (!problem) return 1;
    if (OnGuiThread()) {
        // The GUI thread only waits: the check's questions and progress come to it as messages.
        std::atomic<bool> done{false};
        TPlatformThread thread;
        if (!thread.Start(
                [parameter, &done] {
                    VerifyPrecalculatedData(parameter);
                    done = true;
                },
                1u << 20, TThreadPriority::Normal))
            return 1;
        const auto pump = GetSolvingWindowHooks().PumpMessages;
        bool bPumping = true;
        while (!done) {
            if (bPumping && pump && !pump()) {
                // The window is closing: the check ends at its next index. Without the stop the close would wait
                // here, on the window's thread, for the whole check (minutes on a large table) with the window
                // already gone.
                bPumping = false;
                problem->SolveState.StopAllThreads();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(PrecalcCheckLoopStarted ? 1 : 0));
        }
        thread.Join();
        return 0;
    }
    TChessboard* board = Hooks.GetDisplayedBoard ? Hooks.GetDisplayedBoard() : nullptr;
    if (!board) return 1;
    try {
        return RunPrecalcCheck(*problem, *board, bPartial, MakePrecalcToolUi());
    } catch (...) {
        problem->SolveState.StopAllThreads();
        return 1;
    }
}

void RunPrecalcCheckCommand(bool bPartial)
{
    const TSolvingWindowHooks& window = GetSolvingWindowHooks();
    TProblemContext* problem = window.GetCurrentProblem ? window.GetCurrentProblem() : nullptr;
    TChessboard* board = Hooks.GetDisplayedBoard ? Hooks.GetDisplayedBoard() : nullptr;
    // Not while the problem is being solved: the check marks the problem as being solved itself and runs its
    // searches on the problem's boards and solve state, which the running solve owns.
    if (!problem || !board || IsCurrentProblemBeingSolved()) return;
    PrecalcVerificationStopped = false;
    PrecalcCheckUnattended = false;
    const int32_t id = problem->Id;
    MarkProblemSolving(true, id);
    if (window.SetBusyIndicator) window.SetBusyIndicator(1);
    ResetClockOfProblem(id);
    if (window.SetClockTimer) window.SetClockTimer(id, true);
    problem->SolveState.BeginSolve();
    // The position type is the board's material text, for every board: its use count (and the register's
    // keep-all count that goes with it) holds the loaded data while the check runs, also for a type of more
    // men than the precalculated data covers.
    const std::string type = GetMaterialText(*board);
    CountGlobalRegisterUse(type, true);
    VerifyPrecalculatedData((void*)(uintptr_t)(bPartial ? 1 : 0));
    CountGlobalRegisterUse(type, false);
    MarkProblemSolving(false, id);
    if (window.SetBusyIndicator) window.SetBusyIndicator(0);
    if (window.SetClockTimer) window.SetClockTimer(id, false);
    if (window.Repaint) window.Repaint();
}
