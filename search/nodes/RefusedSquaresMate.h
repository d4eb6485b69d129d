// White's mate in one under the refused-target-square lists of the special heuristics.
#pragma once
#include "core/Chessboard.h"

// White to move: a mating move the refused squares allow; it is left in the ply stack's FoundWhiteMove.
bool HasWhiteMateInOneWithRefusedSquares(TChessboard& board);
