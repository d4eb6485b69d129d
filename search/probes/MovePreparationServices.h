// Second-level position services that the move preparation's predicates read and that are not built
// yet: their stand-ins give the answer that claims the least (MovePreparationServicesStandIn.cpp).
#pragma once
#include "core/Chessboard.h"
#include "search/probes/MovePreparationProbes.h" // TestBlackPawnExchange

// Appends the legal moves of the black figure on `field` that bring it where it reaches `target` with
// its next move (for the king: steps next to the target, free and not attacked by White); the count.
u8 GenerateBlackFigureLegalMoves(const TChessboard& board, int field, int target, TMove* out);
