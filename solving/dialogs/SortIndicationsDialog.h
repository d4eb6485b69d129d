// The sort-indications dialog (dialog 1005): the sort indications of a board's problem edited as one line.
#pragma once
#include <windows.h>

struct TChessboard;

// The board whose problem the open dialog edits.
extern TChessboard* SortIndicationsDialogBoard;

// Modal, owned by `owner`; returns when the dialog has closed (1 after an accepted OK, 2 after Cancel).
INT_PTR OpenSortIndicationsDialog(HWND owner, TChessboard* board);
INT_PTR CALLBACK SortIndicationsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
