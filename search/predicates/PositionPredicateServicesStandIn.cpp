#include "search/predicates/PositionPredicateServices.h"

// Stand-in: lets the bishop stop every pawn, so no pawn counts as a free runner against a bishop.
bool CanBlackBishopStopWhitePawn(const TChessboard&, u8, i8, i8) { return true; }
// Stand-in: never finds the pieces blocked, so the capture rule that asks it makes no exception.
bool AreBlackPiecesBlockedExceptRookAtKing(const TChessboard&) { return false; }
// Stand-in: classifies no position high enough for the choice to watch every black figure.
i8 ClassifyForcedLinePosition(TChessboard&) { return 0; }
