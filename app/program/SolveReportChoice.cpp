#include "app/program/SolveReportChoice.h"

TSolveReportBox ChooseSolveReportBox(const TSolveReportFacts& facts)
{
    // Only the batch flag keeps the boxes away, not the test's thread, which outlives the flag: after Stop has
    // cleared it the thread still waits for the report of the run that the stop ended, and that report is the
    // user's again. Keyed on the thread, the boxes of that run (its several solutions, or the completion of a
    // problem the user has left) would be lost. Shown then, a box holds up nothing: the test thread's work on
    // the GUI thread arrives as window messages, which the box's own message loop dispatches.
    if (facts.bBatchMode) return TSolveReportBox::None;
    if (!facts.bCurrent) {
        // A stop is no result: a problem left while its solve was stopped gets no "No solution found" box,
        // which would read as a search that proved there is no mate.
        if (facts.bStopped && facts.KeyMoves == 0) return TSolveReportBox::None;
        return TSolveReportBox::LeftProblemCompletion;
    }
    if (facts.KeyMoves == 0) return facts.bStopped ? TSolveReportBox::None : TSolveReportBox::NotFound;
    return facts.KeyMoves > 1 ? TSolveReportBox::SeveralSolutions : TSolveReportBox::None;
}
