#include "search/probes/WhiteLineFigures.h"

// Stand-in: never finds the line's figures immobile, so the reach tests take no shortcut over it.
bool AreWhiteFiguresOnLineImmobile(const TChessboard&, int, int, int, int) { return false; }

// Stand-in: never sees the black queen facing White's last move, so no hanging figure is excused.
bool IsBlackQueenFacingLastWhiteMove(const TChessboard&) { return false; }
