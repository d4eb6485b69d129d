// The heuristics prompt of the solve and analysis threads: the callback they put into their problem, which
// opens the window's heuristics dialog on the solve thread, remembers the accepted choice for the rest of
// that thread's run and keeps the time the dialog was open out of the reported solving time. Each problem has
// its own remembered choice and dialog time, so that a solve starting elsewhere forgets nothing of another's.
#pragma once
#include "core/Chessboard.h"

class TProblemContext;

// TAskHeuristicsCallback of the window: true goes on with the heuristics on the board. Without the window's
// hook the engine's choice stands (true); a stop of the solve answers false (the dialog is closed by it).
bool AskHeuristicsForWindow(TChessboard& board, u8 count, const TMove* moves);

// A solve or analysis thread of the problem starts: its remembered choice and dialog time are forgotten,
// and the problem gets the callback.
void BeginHeuristicsPrompts(TProblemContext& problem);
// The thread ends: the problem's entry goes (the problem may be freed afterwards).
void EndHeuristicsPrompts(TProblemContext& problem);
// Milliseconds the problem's dialogs have been open since BeginHeuristicsPrompts.
u64 GetHeuristicsDialogTimeMs(const TProblemContext& problem);
