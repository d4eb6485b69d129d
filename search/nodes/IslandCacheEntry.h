// The entries of the island cache: for one position (keyed without the white king) the squares the white
// king can reach on its island, and from each of them the length and first step of its walk to the
// square in question, with the triangles of free squares marked (where the king can lose a move).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "search/probes/KingPathSearch.h"

// Square classes of an entry (given by the cache before the fill): 1 to 127 free; 255 free once every
// black pawn that attacks the square stands on the king's path already; 0 and 128 to 254 blocked. The
// fill marks the squares of triangles with IslandTriangleSquare.
constexpr u8 IslandPawnGuardedSquare = 255;
constexpr u8 IslandTriangleSquare = 2;

struct TIslandCacheEntry {
    u8 SquareClasses[64];
    // Per reached square the answer of the path search from it to the square in question: the number
    // of squares of the walk, -1 for none.
    i8 PathResults[64];
    // Per square with a walk: the square in question when the walk is that square alone, else the walk's
    // second square; 255 for none.
    u8 FirstSteps[64];
    // The squares the white king has been found to reach, each once, in the order found.
    TFieldList<64> ReachedSquares;
    // Set by the cache when the entry was computed with fewer than 9 plies left (computed again on the
    // next request).
    u8 Provisional;
    // The visited-square map of the path searches, with the lock of the entry.
    TKingExitMap VisitedSquares;

    TIslandCacheEntry();
    TIslandCacheEntry(const TIslandCacheEntry&) = delete;
    TIslandCacheEntry& operator=(const TIslandCacheEntry&) = delete;

    // Copies `source` into this entry under both locks (the source's shared, this entry's exclusive);
    // this entry's lock itself is not copied.
    void Assign(const TIslandCacheEntry& source);
};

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
