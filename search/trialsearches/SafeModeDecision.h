// The decision to solve a problem in safe mode: position types that the special heuristics cannot be
// trusted with.
#pragma once
#include "core/Chessboard.h"
#include "search/trialsearches/TrialSearches.h"

// Called by the choice of heuristics while the problem is in quick mode. When the position is of a type the
// special heuristics cannot be trusted with, asks for safe mode and returns true. The solve under way keeps
// its mode (the problem's SafeMode is not written): the request (SafeModeRequested) takes effect when the
// next solve starts. With `pawnOnly` only the black pawn test runs. On one path the routine adds a black
// figure to the figure-unblock list and may make the edge heuristics strict instead.
bool DecideSafeMode(TChessboard& board, u8 pawnOnly, TTrialSearchCache* cache);
