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
// After a White move of a direct mate: "Stalemate", or White's threats ("threat: ..."), found with the board's
// special heuristics cleared first when bFreshHeuristics is set; empty otherwise.
std::wstring ThreatOrStalemateText(TChessboard& board, bool bFreshHeuristics);
// The text of a move made on the shown game (dragged, or redone): the threats or "Stalemate" after a White move,
// else the mate kind or the last-move text. The threat search uses the board's child slots.
std::wstring MoveTextAfterMove(TChessboard& board, bool bFreshHeuristics = true);
// The status after a move made by dragging: after a Black move what the registers know of the position, else
// the text of MoveTextAfterMove. False when the status line is to stay as it is (the precalculated data hold
// the position but give no verdict).
bool StatusAfterDragMove(TChessboard& board, std::wstring& status);
// The start position changed as a whole: its register follows, the window repaints.
void AfterStartPositionChange();

// After an edit of the shown position or a paste: the material and the precalculated data's verdict on the
// shown board go into the status line.
void ShowPrecalculatedResultForDisplayedBoard();
// The same for a given board (the start board, on the switch into position-setting mode).
void ShowPrecalculatedResultForBoard(TChessboard& board);
