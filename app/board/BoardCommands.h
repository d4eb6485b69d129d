// The window's commands that change the shown problem: the position-setting mode, the stipulation, the edit
// history, the transforms of the start position, and taking moves back and replaying them. GUI thread only;
// a problem being solved is never changed under its solve: these commands refuse (or, for undo and redo of a
// description or tags, change only what the solve does not read).
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "core/Chessboard.h"

// Position-setting mode (IsInPositionSettingMode) is a state of the shown problem: app/state/ProblemDisplay.h.
bool TogglePositionSettingMode();
// The current problem is being solved, or a solve of it is about to start.
bool IsShownProblemBusy();
bool AdjustStipulation(int moves);
void UndoPositionEdit();
void RedoPositionEdit();
// Shows the current problem's main variant again after an undo or redo that changed the variants (the
// automatic showing of app/variants/VariantWindow.h, which sets it); unset, nothing is shown.
extern std::atomic<void (*)()> MainVariantRedisplay;
void ShiftStartPosition(int direction);
void RotateStartPosition();
void SwapStartPositionColours();
void TakeBackMove(bool bClearStatus, bool bNoLookup);
void TakeBackAllMoves(bool bClearRedo, bool bClearStatus);
void RedoMove(bool bNoLookup);
// Records an edit of the start position (redo stack emptied) and refreshes the menus.
void RecordStartPositionEdit();
// Status text after a move made on the shown game ("Stalemate", White's threats, a mate mark, the
// last-move text). The threat search uses the board's child slots.
std::wstring StatusAfterMove(TChessboard& board);
// The start position changed as a whole: its register follows, the window repaints.
void AfterStartPositionChange();

// After an edit of the shown position, a paste or the switch into position-setting mode: the material and
// the precalculated data's verdict on the shown board go into the status line.
void ShowPrecalculatedResultForDisplayedBoard();
