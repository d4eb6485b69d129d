// Neutral stand-ins for the endgame draw predicates. Each one answers "no draw", so no line is
// dropped by them.
#include "search/EndgameDrawPredicates.h"

// Does not judge light white material yet (the flag it would set only steers the search).
bool IsLightWhiteMaterialUnableToMate(const TChessboard&) { return false; }

// Does not judge pawn races yet: no ending is declared lost for White.
bool AreWhitePawnsTooSlowToPromote(const TChessboard&) { return false; }

// Does not know the king-and-pawn draws yet.
bool IsKingAndPawnVersusKingDraw(const TChessboard&) { return false; }

// Does not know the wrong-bishop corner draws yet.
bool IsWrongBishopRookPawnDraw(const TChessboard&) { return false; }
