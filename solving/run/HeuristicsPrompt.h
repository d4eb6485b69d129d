// The heuristics prompt of the solve and analysis threads: the callback they put into their problem, which
// opens the window's heuristics dialog on the solve thread, remembers the accepted choice for the rest of
// the solve and keeps the time the dialog was open out of the reported solving time. The remembered choice is
// one for the whole process: once accepted, every later request of any solve is answered with it and without
// the dialog, and it changes a board only when it was made on that problem's start position; each solve or
// analysis thread that starts forgets it. The dialog time is kept per problem, since solves of several
// problems run at once (HeuristicsPrompt.cpp says why one count for the process would be wrong).
#pragma once
#include "core/Chessboard.h"

class TProblemContext;

// TAskHeuristicsCallback of the window: true goes on with the heuristics on the board. Without the window's
// hook the engine's choice stands (true); a stop of the solve answers false (the dialog is closed by it).
bool AskHeuristicsForWindow(TChessboard& board, u8 count, const TMove* moves);

// A solve or analysis thread of the problem starts: the remembered choice and the problem's dialog time are
// forgotten, and the problem gets the callback.
void BeginHeuristicsPrompts(TProblemContext& problem);
// The thread ends: the problem's entry goes (the problem may be freed afterwards).
void EndHeuristicsPrompts(TProblemContext& problem);
// Milliseconds the problem's dialogs have been open since BeginHeuristicsPrompts.
u64 GetHeuristicsDialogTimeMs(const TProblemContext& problem);
