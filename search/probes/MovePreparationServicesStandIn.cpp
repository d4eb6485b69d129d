#include "search/probes/MovePreparationServices.h"

// Stand-in: finds no approach move.
u8 GenerateBlackFigureLegalMoves(const TChessboard&, int, int, TMove*) { return 0; }
// Stand-in: counts no black pawn as lost or active, and sets no flag.
u8 TestBlackPawnExchange(const TChessboard&, u8, u8, u8*) { return 0; }
