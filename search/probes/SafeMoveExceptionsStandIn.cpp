#include "search/probes/FiguresWithSafeMoves.h"
#include "search/probes/KnownMateProbe.h"
#include "search/probes/SafeMoveExceptions.h"

// Stand-in: grants none of the exceptions yet, so it answers the plain safe-move test.
bool HasBlackFigureSafeMoveWithExceptions(TChessboard& board, int square, bool capturesOnly)
{
    return HasBlackFigureSafeMove(board, square, capturesOnly);
}

// Stand-in: knows nothing, so the caller searches the position itself.
u8 ProbeKnownMateResult(TChessboard&, u16) { return 254; }
