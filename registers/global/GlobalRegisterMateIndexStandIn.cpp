#include "registers/global/GlobalRegisterMateIndex.h"

// Stand-in: holds no precalculated data yet, so it never answers.
u16 IsMateByIndex(TGlobalSubregister*, const TChessboard&) { return GlobalRegisterNoAnswer; }
