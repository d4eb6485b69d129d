// Stand-ins of second-level tests not built yet. Each only steers the order of White's moves, so a
// neutral answer may make the search slower but never changes what it proves.
#include "search/probes/MovePreparationProbes.h"

// Stand-in: classes no pawn as lost or in danger.
u8 TestBlackPawnExchange(const TChessboard&, u8, u8, u8*) { return 0; }
// Stand-in: never sees the square kept.
bool DoesWhiteCaptureKeepFieldAttacked(TChessboard&, i8, const TMove&) { return false; }
// Stand-in: assumes the figure always has such a move.
bool CanBlackFigureOnFieldAvoidMateInOne(TChessboard&, u8) { return true; }
// Stand-ins: find no line.
bool SearchWhiteTargetLine(TChessboard&, u16) { return false; }
bool SearchWhiteTargetLineWatchingBlackPawn(TChessboard&, u16) { return false; }
bool SearchWhiteTargetLineQueenAgainstRook(TChessboard&, u16) { return false; }
// Stand-in: assumes Black always reaches the square, so no pawn counts as breaking through.
bool CanBlackFigureReachField(const TChessboard&, int, int) { return true; }
