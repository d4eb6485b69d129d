// The heuristics dialog (dialog 1000): the special heuristics the engine chose for the position about to be
// searched, changed by the user before the search goes on. Shown on the solve thread that asks.
#pragma once
#include <windows.h>

#include "core/Chessboard.h"

// Modal, owned by `owner`; 1 after an accepted OK (the choice is on the board), 2 after Cancel (the board as
// it was), another value when the dialog could not be shown.
INT_PTR OpenHeuristicsDialog(HWND owner, TChessboard& board, u8 count, const TMove* moves);
INT_PTR CALLBACK HeuristicsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
