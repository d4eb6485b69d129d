// The automatic choice's two tests of one-colour play and of the zugzwang triangle: a region of one square
// colour closed off by fixed pawn pairs, and a white move of the triangle manoeuvre.
#pragma once
#include "core/Chessboard.h"

// From (file, rank), the squares of its colour joined by diagonal steps form a region closed off by fixed
// black pawns (each blocked by a white pawn, unable to take, alone on its rank). Fills `path` (entry `depth`
// and on), the fixed pawns (`pawns`: 23 squares, count in byte 23) and the region's squares (`fields`: 64
// squares, count in byte 64).
bool IsClosedOneColourRegion(const TChessboard& board, int file, int rank, u8* path, i8 depth, u8* pawns, u8* fields);
// After the white move, every black reply keeps the triangle position, or the first one that leaves it
// allows White a quick mate (at most 13 plies); true also when Black has no reply.
bool IsZugzwangTriangleWhiteMove(TChessboard& board, const TMove& move);
