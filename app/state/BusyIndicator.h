// The busy indicator: while solves or analyses run, the window's icon (and the notification-area icon) shows
// an eight-frame animation; when all work is paused it shows the paused icon; otherwise the program icon.
// Any thread may report; the icons are changed on the GUI thread only.
#pragma once
#include <windows.h>

#include <cstdint>

// 1 (and other values of 1 or more except 2): a solve starts; 0 (and negatives except -1): it ends;
// -1: it is paused; 2: it is resumed.
void SetBusyIndicator(int8_t mode);
int GetBusyCount();
int GetPausedCount();

void CALLBACK AnimateBusyIcon(HWND window, UINT message, UINT_PTR timerId, DWORD time);

// Shows the notification-area icon (once) and hides the window.
void HideWindowToTray(HWND window);
// Removes the notification-area icon if it is shown.
void RemoveTrayIcon();
bool IsTrayIconShown();
