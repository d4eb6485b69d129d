// Whether a bishop still takes part in the play: can it enter the area around a field in one move, and
// has it a diagonal step toward the middle of the board or off the edge. (Whether black pawns wall a
// white bishop in is IsWhiteBishopDominatedByBlackPawns of search/boardtests/PawnDomination.h.)
#pragma once
#include "core/Chessboard.h"

// 1 when a bishop on `from` can enter the 7 x 7 zone around `centre` (cut by the edges) in one move: it
// stands in it or next to it, or the diagonal toward it is open; else 0.
u8 CanBishopReachZoneAroundField(const TChessboard& board, u8 from, u8 centre);
// The figure on `field` (a white bishop, or a black figure) has a diagonal neighbour next to the black
// king, or may step diagonally (pins respected) to a square of the central 4 x 4 not held by its side.
bool HasCentralDiagonalStep(const TChessboard& board, u8 field);
// The same figure may step diagonally to a square off the edge that its side does not hold.
bool HasInnerDiagonalStep(const TChessboard& board, u8 field);
