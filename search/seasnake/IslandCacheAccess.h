// The sea-snake analysis's use of the problem's island cache (problems/IslandCache.h): the key of a
// position, the look-up that grows an entry for a king square it does not cover yet, and the store of a
// freshly computed island. Every routine works on the island cache of the board's own problem; without a
// problem there is no cache (no island, nothing stored).
#pragma once
#include <mutex>

#include "core/Chessboard.h"
#include "core/SeaSnakeRecord.h"
#include "platform/Sync.h"
#include "problems/IslandCache.h"

// The square next to the record's two pendulum fields that holds the pendulum figure and could step between
// them (or, with a large bishop region, the first square of the region that holds it); 255 when none.
u8 FindAdjacentFigureOfRecord(const TChessboard& board, const TSeaSnakeRecord& record);

// The one lock of every island cache of the process, re-entrant for its owner: look-ups, the growing of
// an entry and the stores take it, and QueryWhiteKingIsland holds it while it searches and stores an island,
// so that one island is searched by one thread at a time and the others then find it in the cache.
// A critical section that spins 4000 times before it waits, created when the program starts.
TPlatformRecursiveLock& IslandCacheLock();

// The key of the board: its squares without the white king and without one black figure (the pendulum
// figure of the ply stack's record, else a figure on or beside `square1` / `square2`). True when a black
// figure was left out besides the king.
bool MakeKey(const TChessboard& board, u8 square1, u8 square2, TIslandKey& key);

// The island of the board's position, or null. An entry that does not cover the white king's square yet is
// grown on a copy (the squares the king reaches from there, with their walks to the ply stack's approach
// field) and the copy published in its place; the caller's snapshot never changes under it. The board is
// left as it was; its ply-stack child slots are overwritten.
TIslandCache::TSnapshot GetWhiteKingIsland(TChessboard& board, u8 square1, u8 square2);

// Computes the island over `map` (the classes of IslandRecord.h) with the walks to `approach` and the
// exit map `exits`, and stores it under the board's key. A final entry (computed with 9 plies or more left)
// found under the key is returned as it stands, nothing computed; one that another thread made final while
// this island was computed is replaced all the same. Returns the island computed, or the final entry kept.
TIslandCache::TSnapshot GetWhiteKingIslandRecord(TChessboard& board, const u8* map, u8 square1, u8 square2, u8 approach,
                                                 const TKingExitMap& exits);
// The same for the island path search: it always computes, and the new island replaces whatever the key
// holds, a final entry too.
TIslandCache::TSnapshot GetWhiteKingIslandRecordForPathSearch(TChessboard& board, const u8* map, u8 square1, u8 square2,
                                                              u8 approach, const TKingExitMap& exits);
// Only computes the island, as the two above do; nothing is looked up or stored.
TIslandCache::TSnapshot ComputeWhiteKingIsland(TChessboard& board, const u8* map, u8 approach, const TKingExitMap& exits);
