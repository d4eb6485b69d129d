// Mobility counts of Black's figures that the trial searches of the heuristic choice read for their depth.
#pragma once
#include "core/Chessboard.h"

// Black figures other than king and pawns with a legal move after which White has no mate in one (White
// to move: after a White pass). At most 127.
i8 CountBlackFiguresEscapingMateInOne(TChessboard& board);
// CountBlackFiguresEscapingMateInOne stopped at the first such figure.
bool HasMobileBlackFigure(TChessboard& board);
// A black figure other than king and pawns has a move after which it is safe (heuristic choice).
bool HasBlackFigureWithSafeMove(TChessboard& board);
