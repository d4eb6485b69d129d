// The window procedure of the main window: a thin dispatch to the OnXxx handlers.
#pragma once
#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern const wchar_t* const kMainWindowClass;
