// The positions of a type with its longest mate: found by a scan of the type's entries in whatever form
// the sub-register holds them, kept per type in a cache file ("MaxMateIndexesCache" below the program
// folder), and walked forwards and backwards by the precalculated-data tools.
#pragma once
#include <filesystem>
#include <set>

#include "core/FieldList.h"
#include "core/Types.h"

struct TChessboard;
class TGlobalSubregister;

// The largest mate value of the type (moves); adds up to maxCount indexes that hold it to `indexes`. With
// bUseCache a sound cache file answers, and a scan of data on disk or in a packed buffer writes one.
u16 GetMaxMateIndexes(TGlobalSubregister& subregister, std::set<u64>& indexes, u32 maxCount, bool bUseCache);
// Writes the cache file (complete under a temporary name first); false when it cannot be written.
bool SaveMaxMateIndexes(const TGlobalSubregister& subregister, i16 value, const std::set<u64>& indexes);
// Adds the cached indexes and returns the low 16 bits of the cached value; 65535 when the cache file is missing
// or shorter than its 8-byte value. The value and the indexes are taken as the file holds them (a trailing piece
// shorter than an index is left out): the navigation that shows them takes any index, and a look-up past the
// table answers "no answer".
u16 LoadMaxMateIndexes(const TGlobalSubregister& subregister, std::set<u64>& indexes);
std::filesystem::path BuildMaxMateIndexesFileName(const TGlobalSubregister& subregister);

// The navigation through the listed positions (GUI thread only).
extern std::set<u64> MaxMateIndexSet;
extern std::set<u64>::const_iterator MaxMateCursor;
// Empties the list; the next step lists the sub-register's positions again.
void ResetMaxMatePositions();
// The next listed position in `board` (a field list, when given, demands black pawns on its fields; every
// position it passes over counts in `skipped`): its mate length in moves, 0 when none is left.
i32 GetNextMaxMatePosition(TGlobalSubregister& subregister, TChessboard& board, const TFieldList<23>* fields, u64& skipped);
// The same backwards; -1 when no earlier position is left.
i32 GetPreviousMaxMatePosition(TGlobalSubregister& subregister, TChessboard& board, const TFieldList<23>* fields, u64& skipped);
