// Stand-ins of the position predicates that are not built yet. Each one may only make the search
// slower, never change its answer.

#include "search/predicates/PositionPredicateServices.h"

// Stand-in: reports the knights as not guarding, so the one-colour verification never runs.
bool DoWhiteKnightsGuardFieldsNearBlackKing(const TChessboard&) { return false; }

// Stand-in: reports no free approach, so the one-colour simplification is never taken.
bool DoWhiteKnightsHaveFreeApproachToBlackKing(const TChessboard&) { return false; }

// Stand-in: reports the pawns as not fixed, so the one-colour simplification is never taken.
bool ArePawnsFixedForOneColourPlay(const TChessboard&, int) { return false; }

// Stand-in: never lets a black bishop be lifted off.
bool IsBlackBishopSeparableFromKing(const TChessboard&, int) { return false; }

// Stand-in: keeps no zugzwang-triangle record yet.
bool MatchesZugzwangTrianglePosition(const TChessboard&) { return false; }

// Stand-in: leaves the order as it is.
void MoveZugzwangTriangleMovesToFront(TChessboard&, u8, TMove*) {}

// Stand-in: keeps no listed pawn fields yet.
bool HasFreeListedPawnNearFile(const TChessboard&, int) { return false; }

// Stand-in: proves nothing, so the node searches.
bool FindQuickerMateWithAdditionalMoves(TChessboard&) { return false; }


// Stand-in: lets the bishop stop every pawn, so no pawn counts as a free runner against a bishop.
bool CanBlackBishopStopWhitePawn(const TChessboard&, u8, i8, i8) { return true; }
