// Services of the special heuristics that the chess core calls before those heuristics exist.
#pragma once
#include "core/Types.h"

struct TChessboard;

// Packs the parameters of the Heur bits of the board; stored in HeurParams after every change of Heur.
u32 ComputeHeurParams(const TChessboard& board);
