// Services of the special heuristics that the chess core's move makers call through the hook
// table (core/ChessCoreHooks.h); search/ChessCoreHookInstall.cpp installs these.
#pragma once
#include "core/Chessboard.h"
// IsBlockadeWithoutWhiteQueen: the blockade tests with the white queen lifted (global-register coverage
// of big material).
#include "search/boardtests/BlockadeTests.h"

// Packs the parameters of the Heur bits of the board; stored in HeurParams after every change of Heur.
u32 ComputeHeurParams(const TChessboard& board);
// Adds SH_SINGLEQUEENMATE when the single-queen-mate pattern holds; returns whether it is set.
bool DetectSingleQueenMate(TChessboard& board);
// Fills the ply stack's blocking-unit lists (list A, list B).
void CollectBlockingUnitSquares(TChessboard& board);
// False when the key-white-figure heuristic no longer fits the position after a Black move.
bool CheckKeyWhiteFigureAfterBlackMove(TChessboard& board, TMove* scratch);
