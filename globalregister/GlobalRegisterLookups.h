// The entry points of the global register that the search and the core call, all on GlobalRegisterInstance.
#pragma once
#include "core/Types.h"

struct TChessboard;
class TGlobalSubregister;
class TSubregisterReference;

// Sub-register of the board's position type with one reference taken, or null when there is no data for
// the board now. The plain form applies the node's depth and material cut-offs before loading a type that
// is not loaded yet; the others load without them.
TGlobalSubregister* GetOrLoadSubregister(const TChessboard& board);
TGlobalSubregister* GetOrLoadSubregisterUnfiltered(const TChessboard& board);
TGlobalSubregister* GetOrLoadSubregisterByMaterial(const TChessboard& board);
TGlobalSubregister* GetOrLoadSubregisterByMaterialForBoard(const TChessboard& board);
// Fills the holder with GetOrLoadSubregister's result; returns the holder.
TSubregisterReference* GlobalRegisterLookup(const TChessboard& board, TSubregisterReference* holder);
// Gives back the reference of a get; null is allowed.
void ReleaseGlobalSubregister(TGlobalSubregister* subregister);
// The data are in memory: not read entry by entry from the file, and not a packed buffer that reads its
// buckets from the file.
bool IsGlobalSubregisterInMemory(const TGlobalSubregister* subregister);
// The sub-register holds its data in memory and unpacked (plain): a look-up costs no unpacking.
bool IsGlobalSubregisterUnpacked(const TGlobalSubregister* subregister);
// A sub-register for the material key is loaded, has no open data file and is not packed. Never loads and
// takes no reference.
bool IsLoadedPlainSubregister(u64 materialKey);
// Unloads the sub-register of the board's type, or forgets that the type had no data.
void UnloadSubregisterOfBoard(const TChessboard& board);
