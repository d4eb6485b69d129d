// Which message box the end of a solve of the start position shows. Portable, so that the choice is tested
// without a window.
#pragma once
#include <cstddef>

enum class TSolveReportBox {
    None,
    NotFound,               // "Not found any solutions for #n", with its notes
    SeveralSolutions,       // the dual, the three-solution or the "More than one solution found: n" text
    LeftProblemCompletion,  // "Thread solving problem n completed successfully."
};

struct TSolveReportFacts {
    bool bCurrent = false;     // the solved problem is still the one shown
    bool bStopped = false;     // the run was stopped
    std::size_t KeyMoves = 0;  // key moves found
    bool bBatchMode = false;   // the regression test's batch flag: set while the test runs, cleared by Stop
};

TSolveReportBox ChooseSolveReportBox(const TSolveReportFacts& facts);
