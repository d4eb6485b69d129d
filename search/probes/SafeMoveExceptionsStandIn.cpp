#include "search/probes/FiguresWithSafeMoves.h"
#include "search/probes/SafeMoveExceptions.h"
#include "search/probes/WhiteKnightMoves.h"

#include "core/AttacksGeometry.h"
#include "search/predicates/FreeMoveTest.h"

// Stand-in: grants none of the exceptions yet, so it answers the plain safe-move test.
bool HasBlackFigureSafeMoveWithExceptions(TChessboard& board, int square, bool capturesOnly)
{
    return HasBlackFigureSafeMove(board, square, capturesOnly);
}

// Stand-in of the knight test of the blocked white figures, written out plainly until that set of
// tests is built.
bool CanWhiteKnightMove(const TChessboard& board, int file, int rank)
{
    const int from = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[from]; ++i) {
        const int to = from + KnightJumps.Offsets[from][i];
        if (!IsWhiteFigure(board.Fields[to])) return PassesFreeMoveTest<true>(board, from, to);
    }
    return false;
}
