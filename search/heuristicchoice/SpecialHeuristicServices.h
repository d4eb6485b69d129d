// What the search nodes ask of the special heuristics: the move lists that replace White's ordinary
// list. (The parameters of a heuristic set come from ComputeHeurParams.)
#pragma once
#include "core/Chessboard.h"

// The one or two White moves SH_ZUGZWANGTRIANGLES allows; returns their count.
u8 GetZugzwangTrianglesWhiteMoves(TChessboard& board, TMove* out);

struct TSeaSnakeMoves {
    u8 Count;
    u8 MateFound;
};
// White's move list under SH_SEASNAKE (scratch: room for one move list).
TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& board, TMove* scratch, TMove* out);
