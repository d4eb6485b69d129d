// Questions the blocked-figure analysis asks about guards of black figures.
#pragma once
#include "core/Chessboard.h"

// A black figure marked in `blocked`, other than the one on `field` and of at least its value, attacks
// `field` from next to it (a knight from a jump away).
bool IsGuardedByBlockedFigure(const TChessboard& board, int field, const u8* blocked);
// The twin of CountBlackEscapesFromMateThreat for Black not in check (the same result codes): a reply
// escapes when White then has neither a mate in one nor a short mate in two.
u8 CountBlackEscapesFromQuietMateThreat(TChessboard& board, TMove& escape);
