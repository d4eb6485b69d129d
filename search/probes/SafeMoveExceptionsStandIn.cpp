#include "search/probes/FiguresWithSafeMoves.h"
#include "search/probes/SafeMoveExceptions.h"

// Stand-in: grants none of the exceptions yet, so it answers the plain safe-move test.
bool HasBlackFigureSafeMoveWithExceptions(TChessboard& board, int square, bool capturesOnly)
{
    return HasBlackFigureSafeMove(board, square, capturesOnly);
}
