// The analyses of a position reached later in a problem's game, each run on a thread that StartSolving starts
// (which has marked the problem as being solved). Both work on the problem and its displayed board `board`,
// show their result through the window services of SolvingWindow.h and take the problem out of the registry
// of running solves when they end.
#pragma once
#include "core/Chessboard.h"

class TProblemContext;

// Black to move: Black's best reply, or the refutation of the mate in the plies left. bNormalRequest is false
// for the more exact search of the all-solutions command.
void BlackDefenceThreadProc(TProblemContext& problem, TChessboard& board, bool bNormalRequest);
// White to move: the moves that still force mate within the plies left, quickest first.
void WhiteMoveAnalysisThreadProc(TProblemContext& problem, TChessboard& board);
