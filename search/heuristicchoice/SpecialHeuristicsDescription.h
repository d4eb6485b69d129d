// The special heuristics of a board as text, for the user's look at a position.
#pragma once
#include <string>

#include "core/Chessboard.h"

// The names of the board's active heuristics joined by ", " and, when any is active, its packed parameters
// in hexadecimal; "-" when none is active.
std::string GetSpecialHeuristicsDescription(const TChessboard& board);
