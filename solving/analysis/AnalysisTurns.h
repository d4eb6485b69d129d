// The turns of the analyses that work on a problem's displayed game: the best-defence analysis, the
// continuation analysis and the presentation of a move on the displayed board never overlap. Each waits for
// its turn (sleeping on a condition, never spinning), counts itself in its running count of
// solving/state/SolvingRegistry.h while it runs, and leaves its turn on every way out.
#pragma once
#include <functional>

enum class TAnalysisKind {
    BestDefence,   // counted in BlackDefenceAnalysesRunning
    Continuation,  // counted in WhiteMoveAnalysesRunning
    Presentation,  // counted in MovePresentationsRunning
};

// Waits until no analysis of the two other kinds runs, then counts this one. `cancelled` (may be empty) is
// asked between waits: when it says true the wait ends without a turn and the result is false.
bool EnterAnalysisTurn(TAnalysisKind kind, const std::function<bool()>& cancelled);
// Uncounts the analysis and wakes the waiting ones.
void LeaveAnalysisTurn(TAnalysisKind kind);

// Holds a turn for its lifetime (Entered() says whether it got one).
class TAnalysisTurn {
public:
    TAnalysisTurn(TAnalysisKind kind, const std::function<bool()>& cancelled)
        : m_Kind(kind), m_bEntered(EnterAnalysisTurn(kind, cancelled))
    {
    }
    ~TAnalysisTurn() { Leave(); }
    TAnalysisTurn(const TAnalysisTurn&) = delete;
    TAnalysisTurn& operator=(const TAnalysisTurn&) = delete;

    bool Entered() const { return m_bEntered; }
    // Leaves the turn now; later calls and the destructor do nothing.
    void Leave()
    {
        if (m_bEntered) LeaveAnalysisTurn(m_Kind);
        m_bEntered = false;
    }

private:
    TAnalysisKind m_Kind;
    bool m_bEntered;
};
