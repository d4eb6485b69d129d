#include "search/probes/MovePreparationServices.h"

// Stand-in: finds no approach move.
u8 GenerateBlackFigureLegalMoves(const TChessboard&, int, int, TMove*) { return 0; }
