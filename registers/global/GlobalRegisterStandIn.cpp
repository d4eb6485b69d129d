// Neutral stand-ins of the global register's look-ups (see the header): nothing is ever covered.
#include "registers/global/GlobalRegisterStandIn.h"

#include "core/Chessboard.h"

// Does not load or find anything yet.
TGlobalSubregister* GetOrLoadSubregister(const TChessboard&) { return nullptr; }

// Does not load or find anything yet.
TGlobalSubregister* GetOrLoadSubregisterUnfiltered(const TChessboard&) { return nullptr; }

// Holds no references yet.
void ReleaseGlobalSubregister(TGlobalSubregister*) {}

// Knows no data yet.
bool IsGlobalSubregisterInMemory(const TGlobalSubregister*) { return false; }

// Has no loaded map yet.
bool IsLoadedPlainSubregister(u64) { return false; }

// Does not compute the material key yet (0 is the key of positions the register never covers).
u64 GetMaterialKey(const TChessboard&) { return 0; }
