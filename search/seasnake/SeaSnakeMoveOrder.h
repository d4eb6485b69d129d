// The order in which the search tries White's sea-snake moves: king steps towards the target and the
// approach field over the island first, with fixed keys for the moves that must come first (pawn moves,
// king captures that open a file) and for the figure captures of black pawns.
#pragma once
#include "core/Chessboard.h"

// Smallest and largest sort keys, as signed bytes: every distance key lies strictly between them.
constexpr i8 SeaSnakeFirstKey = -128;
constexpr i8 SeaSnakeLastKey = 127;

// Writes each move's key into its SortKey and sorts the `count` moves, smaller keys first. `target` is the
// king's target square, `approach` the approach field, `next` the king's next square on its island (255
// none), `island` the island's square classes (open where positive as a signed byte).
void OrderSeaSnakeWhiteMoves(TChessboard& board, u8 count, TMove* moves, u8 target, u8 approach, u8 next, const u8* island);

// The thorough twin, used when PendulumField1 is free of Black once the pendulum figure is gone (or with the
// king in check): a king step next to the pendulum's first field goes first only when the detour over the
// nearest black pawn does not pay, and a king step that brings a black pawn nearer whose step down opens the
// island goes before everything.
void OrderSeaSnakeWhiteMovesByIsland(TChessboard& board, u8 count, TMove* moves, u8 target, u8 approach, u8 next, const u8* island);

// The key of the figure captures of black pawns: one below the smallest key of the list, taken on the byte,
// so that they go before every other move unless a move already holds the first key (-128); they then
// keep to the end of the list (127) behind the moves that must come first.
i8 KeyBeforeSmallest(i8 smallest);
