// The decision to solve a problem in safe mode: position types that the special heuristics cannot be
// trusted with.
#pragma once
#include "core/Chessboard.h"
#include "search/trialsearches/TrialSearches.h"

// Called by the choice of heuristics while the problem is in quick mode. When the position is of a type the
// special heuristics cannot be trusted with, switches the problem to safe mode (the solve under way goes on
// in it) and returns true. With `pawnOnly` only the black pawn test runs. On one path the routine adds a black
// figure to the figure-unblock list and may make the edge heuristics strict instead.
bool DecideSafeMode(TChessboard& board, u8 pawnOnly, TTrialSearchCache* cache);
