// The small pictures beside menu items (Solve, Stop, Pause, the problem arrows, ...). No picture files ship,
// so they are drawn once from simple GDI shapes into bitmaps of the menu's check-mark size, and each is set
// for the checked and the unchecked state of its items of the main menu.
#pragma once
#include <windows.h>

// Draws the pictures (once) and sets them on the items of `menu` by command id; items the menu lacks are
// left out. Returns false when a picture could not be made.
bool SetMenuItemPictures(HMENU menu);
