// The regression test of the main window: every problem of the open file solved in turn on a thread of its
// own, each run's outcome appended to "RegressionTest.log".
#pragma once

struct TCommandContext;
struct TSolveReport;

// 184 (full) and 215 (quick: at most 64 seconds per run).
void OnRegressionTestCommand(const TCommandContext& context);
// GUI thread: a solve report while the test runs goes to the test instead of a message box. True when taken.
bool TakeSolveReportForRegressionTest(const TSolveReport& report);
// GUI thread: waits (dispatching messages) until the test thread has ended and forgets it; RegressionTestRunning
// must have been cleared before.
void JoinRegressionTestThread();
// The same within timeoutMs; false (the thread kept) when it still runs then.
bool JoinRegressionTestThread(unsigned timeoutMs);
