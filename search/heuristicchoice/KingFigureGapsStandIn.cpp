#include "search/heuristicchoice/KingFigureGaps.h"

// Stand-in: finds no free square.
u8 FindFreeFieldBetweenKingAndFigure(const TChessboard&, u8, u8) { return NoSquare; }
