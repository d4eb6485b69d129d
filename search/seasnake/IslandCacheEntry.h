// The fill of an island cache entry: the squares the white king reaches on its island, and from each of
// them the length and first step of its walk to the square in question, with the triangles of free squares
// marked (where the king can lose a move).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "problems/IslandRecord.h"
#include "search/kingwalks/KingPathSearch.h"

// The entry itself (TIslandCacheEntry) is data of the problem's island cache: problems/IslandRecord.h.

// Fills the entry for the white king of the board: the squares it reaches from its square are merged
// into the reached squares, and for each of them the walk to `square` (the white king's walk with a safe
// first step, over the entry's classes, limited by the board's plies) gives its path result and first
// step; then the triangles of free squares are marked. The board is left as it was; its ply-stack child
// slots are overwritten.
void EnumerateReachableFields(TChessboard& board, TIslandCacheEntry& entry, u8 square);

// The flood fill of the former: a depth-first walk over king steps from (file, rank) that adds every
// square it enters to `reached`; `path` holds the walk from the start (entry `depth` the current square).
void EnumerateReachableFieldsRec(const TChessboard& board, TFieldList<64>& reached, int file, int rank, const u8* classes,
                                 u8* path, int depth);
