// The look-ups of the global register of precalculated data that making moves uses.
//
// Stand-ins until the register exists: no sub-register is ever found, loaded or peeked at, so
// the coverage step always ends with the node marked as not covered.
#pragma once
#include "core/Types.h"

struct TChessboard;
class TGlobalSubregister;

// Sub-register of the board's position type with a reference taken, or null (with and without
// the register's own depth and material cut-offs).
TGlobalSubregister* GetOrLoadSubregister(const TChessboard& board);
TGlobalSubregister* GetOrLoadSubregisterUnfiltered(const TChessboard& board);
// Gives back the reference of a get-or-load.
void ReleaseGlobalSubregister(TGlobalSubregister* subregister);
// The sub-register's data are in memory (no open data file, no packed buffer read from disk).
bool IsGlobalSubregisterInMemory(const TGlobalSubregister* subregister);
// Under the lock of the register's loaded map: a sub-register for the key is loaded, has no open
// data file and is not packed. Never loads and takes no reference.
bool IsLoadedPlainSubregister(u64 materialKey);
// Material key of the global register; 0 when more than five men stand beside the kings.
u64 GetMaterialKey(const TChessboard& board);
