#include "search/movepreparation/MaterialLookAheads.h"

// Stand-ins: find no promotion race and no material gain (the searches are not built yet), so no move is put forward on their account.
u8 SearchPawnPromotionWin(TChessboard&, u16, TMove*, i16) { return 0; }
u8 SearchWhiteMaterialWin(TChessboard&, u8, i16, i16, TMove*) { return 0; }
bool CanWhiteWinMaterialWithin(TChessboard&, u8, i16, i16) { return false; }
bool CanWhiteRegainMaterialAfterEachReply(TChessboard&, u8, u16) { return false; }
