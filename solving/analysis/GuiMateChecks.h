// Short mate tests for the window's tools, on boards that carry their own ply stack.
#pragma once
#include "core/Chessboard.h"

// White to move: 1 when the material is one of the thin classes and its short test finds the mate, 0 when
// no mate exists in that class or none is found, -1 when the material is not covered.
i8 ScantMaterialMateTest(TChessboard& board);
