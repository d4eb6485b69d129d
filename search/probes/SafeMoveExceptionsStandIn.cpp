#include "search/probes/FiguresWithSafeMoves.h"
#include "search/probes/KnownMateProbe.h"
#include "search/probes/SafeMoveExceptions.h"
#include "search/probes/WhiteLineFigures.h"

// Stand-in: grants none of the exceptions yet, so it answers the plain safe-move test.
bool HasBlackFigureSafeMoveWithExceptions(TChessboard& board, int square, bool capturesOnly)
{
    return HasBlackFigureSafeMove(board, square, capturesOnly);
}

// Stand-in: never finds the line's figures immobile, so the reach tests take no shortcut over it.
bool AreWhiteFiguresOnLineImmobile(const TChessboard&, int, int, int, int) { return false; }

// Stand-in: never sees the black queen facing White's last move, so no hanging figure is excused.
bool IsBlackQueenFacingLastWhiteMove(const TChessboard&) { return false; }

// Stand-in: knows nothing, so the caller searches the position itself.
u8 ProbeKnownMateResult(TChessboard&, u16) { return 254; }
