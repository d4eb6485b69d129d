// The find-problem dialog (dialog 700): the criteria of the search over the open file's problems. OK checks
// them, keeps them for the next opening and runs the search before the dialog closes.
#pragma once
#include <cstdint>
#include <windows.h>

#include "problems/ProblemMap.h"

// Modal, owned by `owner`, over `problems`: 1 after a search (its result, or its error, is in FindState), 2
// after Stop without a search.
INT_PTR OpenFindProblemDialog(HWND owner, const TProblemMap& problems, int32_t currentId);
INT_PTR CALLBACK FindProblemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
