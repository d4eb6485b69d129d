// The phase a solve is in: which driver step runs (the heuristic choice, a pass, an analysis ...).
//
// A stop must land within a moment whatever runs; when one lands late, the phase that ran when it came
// says where to look. The drivers mark a phase when they enter it (TSolvePhaseScope) and the mark goes back
// when they leave. The mark is one byte of the problem, written only when a phase starts or ends, never by
// the nodes: with several threads it holds the phase last entered by any of them. A test may install
// PhaseHook to act at the moment a phase starts (for example to post a stop into it).
#pragma once
#include <atomic>

#include "core/Types.h"

enum class TSolvePhase : u8 {
    None = 0,
    RootAnalysis,     // the evaluation and ordering of the first moves
    HeuristicChoice,  // the choice of the special heuristics
    TrialSearch,      // a trial search of the choice under a trial set of heuristics
    PrePass,          // the first moves that the registers and short searches prove at once
    SingleQueen,      // the queen-move level search of the single-queen mate
    BlockedPawns,     // the search with Black's self-blocking pawns held back
    HeuristicPass,    // a pass under special heuristics
    ForcedMate,       // a FindForcedMate pass
    Relaxation,       // the relaxation of the heuristics after a pass
    ExactPass,        // the last pass, without heuristics
    QuickerMate,      // the quicker-mate analysis inside the search
    Tablebase,        // a query of the online tablebase
    BestDefence,      // the best-defence analysis of a position with Black to move
    Continuation,     // the continuation analysis of a position with White to move
    CheckingLine,     // the checking-line search of the first moves
    Count
};

// The phase's short name (kebab-case, as benchmark output prints it).
inline const char* SolvePhaseName(TSolvePhase phase)
{
    static constexpr const char* Names[] = {"none",       "root-analysis", "heuristic-choice", "trial-search",
                                            "pre-pass",   "single-queen",  "blocked-pawns",    "heuristic-pass",
                                            "forced-mate", "relaxation",   "exact-pass",       "quicker-mate",
                                            "tablebase",  "best-defence",  "continuation", "checking-line"};
    static_assert(sizeof Names / sizeof Names[0] == (size_t)TSolvePhase::Count);
    const size_t i = (size_t)phase;
    return i < (size_t)TSolvePhase::Count ? Names[i] : "none";
}

class TProblemContext;
// Called on the solve's thread when a phase starts, before any work of the phase.
using TPhaseHook = void (*)(TProblemContext& problem, TSolvePhase phase);

// The mark of one problem (a field of TProblemContext).
class TSolvePhaseMark {
public:
    TSolvePhase Get() const { return (TSolvePhase)m_Phase.load(std::memory_order_relaxed); }
    // Stores the phase and returns the one it replaces; no store when it is already in force, so that
    // threads entering the same phase do not take the cache line from each other.
    TSolvePhase Enter(TSolvePhase phase)
    {
        const u8 previous = m_Phase.load(std::memory_order_relaxed);
        if (previous != (u8)phase) m_Phase.store((u8)phase, std::memory_order_relaxed);
        return (TSolvePhase)previous;
    }
    void Leave(TSolvePhase phase, TSolvePhase previous)
    {
        // Another thread's phase entered meanwhile stays; the plain load first keeps the common case free
        // of a locked instruction.
        if (previous == phase || m_Phase.load(std::memory_order_relaxed) != (u8)phase) return;
        u8 expected = (u8)phase;
        m_Phase.compare_exchange_strong(expected, (u8)previous, std::memory_order_relaxed);
    }

private:
    std::atomic<u8> m_Phase{0};
};
