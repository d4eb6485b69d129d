// Moving between the problems of the open file, and adding a new problem. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

// A status text that the caller of NavigateToProblem may leave; shown once the move is made.
extern std::wstring NavigationStatusText;

// Relative (bAbsolute false): a negative target goes to the previous problem (wrapping from the first to the
// last), any other to the next one (at the last one the user may create a new problem). Absolute: the target
// is a problem id of the open file.
void NavigateToProblem(int32_t target, bool bAbsolute, bool bRecordView, bool bClearStatus);
void NewProblem();
// A new problem of the move-choice game (type 4) from the initial position, after the last one.
void NewGameProblem();
void GoToFirstProblem();
void GoToLastProblem();
