// The options dialog (dialog 900): shows the settings, applies them for the rest of the run (OK) or applies
// and saves them (Save settings).
#pragma once
#include <windows.h>

// Modal, owned by `owner`; `onMenuTextsChanged` (may be null) is called when a change needs new menu texts.
void OpenOptionsDialog(HINSTANCE instance, HWND owner, void (*onMenuTextsChanged)());
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
