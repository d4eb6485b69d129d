// The problem-number box: a combo box over the problem number in the title bar, in which a number can be
// typed or a problem picked from a list. GUI thread only.
#pragma once
#include <windows.h>

// The box's window, whether it is open and where the number is drawn: app/state/ControlState.h.
#include "app/state/ControlState.h"

void ShowProblemComboBox(bool bList);
void FillProblemComboBox(bool bWithDescriptions);
// Enter in the box: goes to the typed number when the file has it, else the box stays open.
void GoToTypedProblemNumber();
// CBN_SELCHANGE and CBN_SELENDOK of the box.
void GoToSelectedProblem(WPARAM wParam, HWND box);
// Closes the problem-number box when open.
void CloseProblemNumberBox();
