// Stops posted into a chosen phase of a solve. The problem's phase hook requests the window's stop (the
// user's stop of TSolveState), or a skip, when the phase starts for the k-th time, on the thread that enters it, so a
// test meets the phase it means however fast or slow the machine runs. The solve runs on a thread of its own
// under a generous watchdog: a solve that does not end within it is reported (never a timing assertion on
// how fast it ends).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"

class TPhaseStop {
public:
    // What goes into the phase: the user's stop, or a skip of the move at `SkipDepth` plies for every thread
    // (the first move's put-off when the depth is the root's plies), swapped with the next move.
    enum class TRequest { Stop, Skip };

    // Arms the hook of `problem`: the request goes at the `entry`-th start of `phase` (1: the first). With
    // `firstMove` set, only the starts while the solve thread searches that first move count (one thread).
    static void Arm(TProblemContext& problem, TSolvePhase phase, int entry, TRequest request = TRequest::Stop,
                    const TMove* firstMove = nullptr)
    {
        Phase.store((int)phase);
        Remaining.store(entry);
        Posted.store(false);
        Entries.store(0);
        Request = request;
        WithFirstMove = firstMove != nullptr;
        if (firstMove) FirstMove = *firstMove;
        problem.PhaseHook = &Hook;
    }
    static void Disarm(TProblemContext& problem)
    {
        problem.PhaseHook = nullptr;
        Phase.store(-1);
    }
    // The stop was posted in the phase.
    static bool WasPosted() { return Posted.load(); }
    // Starts of the armed phase seen.
    static int EntriesSeen() { return Entries.load(); }

private:
    static bool IsSearchingFirstMove(const TProblemContext& problem)
    {
        const TChessboard* root = problem.StartBoard;
        if (!root || !root->PlyStack) return false;
        const TMove& m = root->PlyStack->SearchState.Data.FirstMove;
        return m.From == FirstMove.From && m.To == FirstMove.To && m.PromotionType() == FirstMove.PromotionType();
    }
    static void Hook(TProblemContext& problem, TSolvePhase phase)
    {
        if ((int)phase != Phase.load()) return;
        if (WithFirstMove && !IsSearchingFirstMove(problem)) return;
        Entries.fetch_add(1);
        if (Remaining.fetch_sub(1) != 1) return;
        Posted.store(true);
        if (Request == TRequest::Stop) problem.SolveState.RequestStop();
        else problem.SolveState.RequestSkip(SS_ALL_THREADS, problem.StartBoard->RootPliesLeft, 1);
    }

    static inline std::atomic<int> Phase{-1};
    static inline std::atomic<int> Remaining{0};
    static inline std::atomic<int> Entries{0};
    static inline std::atomic<bool> Posted{false};
    static inline TRequest Request = TRequest::Stop;
    static inline bool WithFirstMove = false;
    static inline TMove FirstMove{};
};

// Runs `body` on a thread of its own; false when it did not end within `seconds` (it is waited for anyway,
// so that nothing it uses goes while it runs).
template <class TBody>
bool RunsWithinWatchdog(TBody body, int seconds = 20)
{
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool inTime = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    thread.join();
    done.get();
    return inTime;
}

// The verdicts the solve drivers report for first moves (TFirstMoveVerdictHook), from any thread.
class TVerdictLog {
public:
    struct TEntry {
        TMove Move;
        i8 Result;
        u32 Heur;
    };
    static void Attach(TProblemContext& problem)
    {
        std::lock_guard<std::mutex> guard(Lock());
        Entries().clear();
        problem.FirstMoveVerdictHook = &Record;
    }
    static std::vector<TEntry> Take()
    {
        std::lock_guard<std::mutex> guard(Lock());
        return Entries();
    }

private:
    static void Record(TProblemContext&, const TMove& move, i8 result, u32 heur)
    {
        std::lock_guard<std::mutex> guard(Lock());
        Entries().push_back({move, result, heur});
    }
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<TEntry>& Entries()
    {
        static std::vector<TEntry> entries;
        return entries;
    }
};
