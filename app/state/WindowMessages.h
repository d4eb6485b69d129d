// Messages of the main window that are neither mouse buttons nor painting nor commands, and the routines
// other parts call: the tall window with the big progress panel, processor affinity and the tray menu.
#pragma once
#include <windows.h>

#include "app/state/MenuState.h"

bool ToggleProgressPanelSize(bool bToggle);
void ReapplyProgressPanelSize();
void ToggleProcessorAffinity(unsigned processorIndex);
void ShowTrayMenu(HWND window, UINT message, WPARAM iconId, LPARAM mouseMessage);
void DrawOpenBottomFrame(HDC dc, const RECT& rect, HBRUSH brush);
// WM_USER+1: the check box and the tool-tips (each over its control's rectangle), then a menu refresh.
void OnCreateControls(TControlRectSource rectOf);
