// Stand-ins: the continuation analysis is the plain mate search of the position (no depth ladder, no register
// answer, no threat); the best-defence analysis does not analyse yet and says so.
#include <exception>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "solving/SolvingControl.h"
#include "solving/StatusText.h"
#include "solving/control/AnalysisThreads.h"
#include "solving/control/PositionSolve.h"
#include "solving/control/SolveReportTexts.h"
#include "solving/control/SolvingWindow.h"

// Searches nothing: it takes the solving mark off and clears the status text whichever problem is
// current, but posts the notice only if this one is.
void BlackDefenceThreadProc(TProblemContext& problem, TChessboard&, bool)
{
    MarkProblemSolving(false, problem.Id);
    SetStatusText(L"");
    if (IsProblemCurrent(problem.Id))
        PostMessageBoxToWindow(SelectLanguageText(L"Analiza tej pozycji nie jest jeszcze dost\u0119pna", L"The analysis of this position is not available yet",
                                                  L"The analysis of this position is not available yet"),
                               TMessageBoxKind::Information);
}

void WhiteMoveAnalysisThreadProc(TProblemContext& problem, TChessboard& board)
{
    // Copied before the search, so that the key moves are worded for the position searched,
    // whatever happens to `board` later.
    const TChessboard shown = board;
    TRunOutcome outcome;
    TSolveResult result;
    problem.SolveState.BeginSolve();
    try {
        result = RunPositionSolve(problem, board, outcome);
    } catch (...) {
        // A search that throws must not leave the problem marked as being solved; the exception
        // still goes on to the caller.
        MarkProblemSolving(false, problem.Id);
        throw;
    }
    MarkProblemSolving(false, problem.Id);
    // For a problem that is no longer current, the status text and message boxes below are
    // skipped. A key found is still presented, and completion is reported only if that
    // presentation returned true.
    if (!IsProblemCurrent(problem.Id)) {
        if (!result.KeyMoves.empty() && PresentMoveOnDisplayedBoard(problem, board, result.KeyMoves[0], 0))
            ReportSolveThreadCompleted(problem, result.KeyMoves, shown);
        return;
    }
    if (result.KeyMoves.empty()) {
        SetStatusText(L"");
        // A stopped search has not shown that there is no solution, so it ends without the
        // message.
        if (!problem.SolveState.IsStopped())
            PostMessageBoxToWindow(SelectLanguageText(L"Nie znaleziono rozwi\u0105za\u0144", L"No solution found", L"\u0420\u0456\u0448\u0435\u043d\u043d\u044f \u043d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e"),
                                   SelectLanguageText(L"Wynik poszukiwania mata", L"Result of analysis", L"\u0420\u0435\u0437\u0443\u043b\u044c\u0442\u0430\u0442 \u0430\u043d\u0430\u043b\u0456\u0437\u0443"),
                                   TMessageBoxKind::Information);
        return;
    }
    SetStatusText(FormatKeyMovesText(shown, result.KeyMoves, nullptr) + L" (" + AnsiToWide(FormatSolveTimeText(outcome.ElapsedMs)) + L" sec.)");
    // The run state is read only after the presentation has returned true, so a change made
    // meanwhile counts; the next solve starts only if it is then 1.
    if (PresentMoveOnDisplayedBoard(problem, board, result.KeyMoves[0], PresentationDelayMs()) && MainVariantRunState.load() == 1)
        StartSolving(false);
}
