// A run on a position reached later on the board with White to move: the moves that still force mate within
// the plies left (the mate in n - 1 after one move of each side, and so on), on the calling (solve) thread.
#pragma once
#include "solving/run/RunProblemSolve.h"

// The board is the window's displayed board of the problem (its parents are the game that led to it). It is
// searched with one thread; the problem's thread settings come back afterwards. Throws a text when the board
// has no White move left to search; exceptions of the engine pass through.
TSolveResult RunPositionSolve(TProblemContext& problem, TChessboard& board, TRunOutcome& outcome);

// Whether a solve of the displayed board applies: a later position, White to move, plies left.
bool IsLaterPositionWithWhiteToMove(const TProblemContext& problem, const TChessboard* displayed);
