// The shown problem and position of the main window: the open file's problems, the current problem and the
// displayed board, which changes only through SetDisplayedChessboard.
#pragma once
#include <string>

#include "core/Chessboard.h"

// The shown board (none before a problem file is read); written on the GUI thread.
extern TChessboard* DisplayedChessboard;

// Makes the board the displayed one. On a change of problem the tablebase cache is emptied and refilled from
// the problem's cache file; unless bNoTablebaseLookup, the position is asked in the background and the window
// repaints when the answer comes.
void SetDisplayedChessboard(TChessboard* board, bool bSolveStarted, bool bNoTablebaseLookup);

// Reads the problem file named on the command line and shows its first problem (start-up thread).
void LoadStartupProblemFile(const std::wstring& path);

// The background look-up's callback: repaints the window when the answered position is the displayed one.
void OnLiChessAnswerReceived(const std::string& key, int code);
