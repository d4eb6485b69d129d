// The king path search of the island and sea-snake analysis: a shortest walk of a king, one step at a
// time, over a grid of open and closed squares, and its twin for the white king that prefers a first
// step after which Black has no check.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "problems/IslandRecord.h"

// The walk grid: one byte per square (file + 8 * rank). 0 closed; 255 open once every black pawn that
// guards the square (one rank up, one file aside) has been walked over, that is taken; any other value
// open. Callers write 255 only below rank 7, so both guarding squares exist.
using TKingWalkGrid = u8[64];
constexpr u8 KingWalkClosed = 0;
constexpr u8 KingWalkPawnGuarded = 255;
// Result of the searches when no walk was found (as a signed byte: negative).
constexpr u8 NoKingWalk = 255;

// The exit map (TKingExitMap) is data of the island cache: problems/IslandRecord.h.

// A shortest king walk from (fromFile, fromRank) to (toFile, toRank) over `grid`. The walk is written into
// `walk` (room for 64 squares) from entry `depth` on: `depth` squares of the walk stand before the start
// square (0 at the top level). Only walks shorter than `bound` (255: none known) are returned. The length
// of a walk is limited by the plies of the board (PliesLeft / 2 + 1 squares, plus the full moves an
// enclosing iterative deepening has cut); from 12 squares on a walk that comes back next to one of its
// own earlier squares is given up, unless the exit map has an entry for that earlier square. A stop of
// the solve (or a skip below the skip depth) ends the search with no walk; a pause waits.
// Returns the number of squares of the walk (start and target included), or NoKingWalk; with a bound
// given and nothing shorter found, the bound.
u8 FindKingPath(const TChessboard& board, u8 fromFile, u8 fromRank, u8 toFile, u8 toRank, const u8* grid, u8* walk,
                i8 depth, const TKingExitMap* exits, u8 bound);

// The neighbours of `current` (file offset outer, rank offset inner) that are open on the walk grid
// (`cells` read as signed bytes above 0) and one king step from `target`, without repeats; `out` is
// cleared first and returned.
TFieldList<23>& CollectIslandFieldsNextToTarget(const TChessboard& board, TFieldList<23>& out, u8 current, u8 target,
                                                const u8* cells);

// The same walk for the white king from (fromFile, fromRank) (the depth argument is not read: the start
// square always goes into entry 0). When the walk has three squares or more, its first step is then
// replaced by the first alternative (neighbours of the start, file offset outer, rank offset inner, open
// with a value 1..127 and next to the walk's third square) after which Black has no checking move, when
// there are two alternatives or more. The board is changed only for the time of the call (the white king
// put on an empty start square, the trials made in its ply-stack child slots).
u8 FindWhiteKingPathWithSafeFirstStep(TChessboard& board, u8 fromFile, u8 fromRank, u8 toFile, u8 toRank,
                                      const u8* grid, u8* walk, i8 depth, const TKingExitMap* exits, u8 bound);
