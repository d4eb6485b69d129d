// The current problem of the open file and the position the window shows. GUI thread only: other threads
// hand their changes of the shown position to the GUI thread.
#pragma once
#include <string>
#include <atomic>
#include <cstdint>

#include "problems/ProblemContext.h"

extern TProblemContext* CurrentProblem;
extern TChessboard* DisplayedChessboard;

// Repaints the whole client area without erasing it.
void InvalidateMainWindow();

// bSolveStarted: a solve thread takes the board over. No start is ever pending before that (a solve is
// started on the window's thread, and until its thread shows its board the window shows the one it had), so
// there is nothing to clear and no paint waits for it. A paint that spun on a pending start froze the window
// for two seconds after every question box answered before a solve: the window's thread never waits on
// another thread.
void SetDisplayedChessboard(TChessboard* board, bool bSolveStarted, bool bNoTablebaseLookup);
// The pass hook of the problems the window shows (SetDisplayedChessboard stores it in the current problem):
// before each further pass of a run, and when a run goes back to the console's progress line, the window's
// progress display is installed again while the problem is the current one.
void AttachProgressDisplayToProblem(TProblemContext& problem);
// The background tablebase look-up's callback: repaints the window when the answered position is the shown one.
void OnLiChessAnswerReceived(const std::string& key, int code);
// The background tablebase look-up of a board, under the conditions of SetDisplayedChessboard's own: none while a
// variant is being shown or the problem-number box is open (both pass through positions nobody looks at).
void StartTablebaseLookupOfBoard(const TChessboard& board);
bool HasDisplayedBoard();
int GetDisplayedRootPlies();
int32_t GetCurrentProblemId();
// Position-setting mode: the start board shown while PlayModeAtStart is clear.
bool IsNotInPositionSettingMode();
// Position-setting mode holds while the start board is shown and the user has not switched to play mode.
bool IsInPositionSettingMode();

// Shows the current problem's own board (its displayed board, else its start board).
void ShowCurrentProblemBoard();
// When the open file holds no problem: the starter problem 1 with the two kings, in position-setting mode,
// under no file name.
void EnsureStarterProblem();
// Forgets what belongs to the open file: the viewed-problem history (and, with them, redo lists and search
// results once those exist).
void ClearPerFileState();
// "Karvenlode" or "Karvenlode - " and the open file's path.
void SetMainWindowTitle(bool bWithFileName);
