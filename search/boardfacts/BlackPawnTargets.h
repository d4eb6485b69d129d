// Black's pawns as White's targets, and the in-place figure removal the move preparation's tests use
// to lift figures off a board and put them back (with TChessboard::PutFigure).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Empties the field and keeps the figure counters in step. A white rook, bishop or knight that was
// the first tracked of two hands the first slot to the second; the queen's and the kings' fields are
// not touched. The inverse of TChessboard::PutFigure, up to the order of the two tracked slots.
void RemoveFigure(TChessboard& board, int field);

// Counts of Black's pawns as White's targets (all black pawns, or those of `pawns` that still stand):
// `attacked` pawns White attacks, `winnable` of them White can win, the same on the three lowest
// ranks (`attackedLow`, `winnableLow`) and `stuckLow` winnable low pawns whose loss leaves Black no
// other move; `freeDistance` the white king's distance to the nearest unsupported pawn away from the
// black king, `unsupportedDistance` to the nearest unsupported pawn (8 none). Returns the number of
// White's attackers summed over the pawns.
u8 AssessBlackPawnTargets(TChessboard& board, u8& attacked, u8& winnable, u8& freeDistance, u8& unsupportedDistance,
                          u8& attackedLow, u8& winnableLow, u8& stuckLow, const TFieldList<23>* pawns);
// White's figure on `from` taking on `to` leaves no black pawn of the second rank (the one on `to`
// aside) a promotion onto a square White does not attack while the black king stands out of check. The
// capture is played on the board itself and taken back: the board is left as it was.
bool DoesWhiteMoveLeaveNoSafePromotion(TChessboard& board, u8 from, u8 to);
