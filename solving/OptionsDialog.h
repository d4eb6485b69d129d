// The options dialog (dialog 900): shows the settings, applies them for the rest of the run (OK) or applies
// and saves them (Save settings).
#pragma once
#include <windows.h>

void OpenOptionsDialog();
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
