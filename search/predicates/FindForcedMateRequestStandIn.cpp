// Neutral versions of the material measures and the range classification of the FindForcedMate
// request until their real versions arrive.
#include "search/predicates/FindForcedMateRequest.h"

// Not yet: no weight for black pawns about to promote.
u16 GetBlackMaterialWithPromotions(const TChessboard&, u16 black) { return black; }
// Not yet: no promotion or endangered-queen weights.
u16 GetWhiteMaterialWithPromotions(TChessboard&, u16 white) { return white; }
// Not yet: never sees a promotion threat.
bool HasWhitePromotionThreat(TChessboard&) { return false; }
// Not yet: always the narrowest class.
u8 ClassifyFindForcedMateRange(TChessboard&, u16, u16, bool) { return 0; }
