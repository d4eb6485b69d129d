// Ratings of the black king's flight squares for SH_ASSERTBLACKKINGSURROUNDED: the free squares, lowered
// to 3 when White has a fence that takes a fourth away at once, to 0 when every free square leads into a
// box, and counted after the black figures next to the king that White wins for nothing are gone.
#pragma once
#include "core/Chessboard.h"
#include "search/boardtests/BlackKingFlights.h"

// Limit t; mode 0 counts only, 1 adds the box test, 255 the fence tests and the box test. `open`: the board's
// BlackKingOpenNeighbours, which the caller has already found.
u8 RateBlackKingFlightFieldsAmong(const TChessboard& board, u8 limit, u8 mode, u64 open);
// The same with every two free edge squares counted as one; always with the fence and box tests.
u8 RateBlackKingFlightFieldsEdgeHalvedAmong(const TChessboard& board, u8 limit, u64 open);
// The four squares hold a corner and two of b1, a2, g1, h2, a7, b8, g8, h7, or one of them and another
// edge square next to it.
bool AreFlightFieldsCornerBound(const u8* squares, int count);
