// Adding a tag to the current problem or removing one, through an in-place combo box that offers the
// tags the program knows. GUI thread.
#pragma once
#include <windows.h>

extern HWND TagCombo;
extern bool TagComboRemoves;

// Commands 161 (add) and 162 (remove), and the tag icon.
void OpenTagCombo(bool removing);
// Enter in the combo box.
void CommitTagCombo();
// Closes the box without change (Escape, lost focus, another problem).
void CloseTagNameBox();
// The notifications of the box: losing the focus closes it.
void OnTagComboNotification(WORD notification);
