// The length of a white king walk over an island map (a value of 1 or more, read as a signed byte: the king
// may stand there; below 1: closed).
#pragma once
#include "core/Chessboard.h"

// The value of a square in a blocked map whose attack test has not run yet.
constexpr u8 UnknownKingPathSquare = 255;

// The depth-first king walk from `from` to `to`, `path[depth - 1]` being `from`: it steps onto squares that
// hold no white figure and whose `blocked` value is 0 (an unknown value, 255, is replaced on first use by
// whether Black attacks the square with the white king lifted), never onto a square `open` marks as entered
// (255: not yet entered; the walk writes the depth at which it entered each square). Neighbours nearer to
// `to` are tried first. On success `path[depth..]` holds the rest of the walk up to `to`; false when there
// is none, or when a stop or skip of the solve ended the walk.
bool SearchKingPathRecursive(const TChessboard& board, int depth, u8* path, int from, int to, u8* blocked, u8* open);

// King steps of a walk from (fromFile, fromRank) to (toFile, toRank) over squares open in `map` that hold no
// white figure and that Black does not attack with the white king lifted; -1 when there is none, or when a
// stop or skip of the solve ended the walk. The walk is depth first (nearer squares first): it is found
// whenever one exists, but it need not be a shortest one.
i8 GetKingPathLengthOnIslandMap(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank, const u8* map);
