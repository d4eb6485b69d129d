#include <initializer_list>

#include "search/boardfacts/BlackFigureReach.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"

namespace {

// The black move from `from` to `to` leaves the black king out of White's reach.
bool IsBlackMoveLegal(const TChessboard& b, int from, int to)
{
    TChessboard after = b;
    const u8 moved = after.Fields[from];
    after.Fields[to] = moved;
    after.Fields[from] = EMPTY;
    after.FigureFieldsValid = 0;
    if (moved == BKING) {
        after.BlackKingFile = (i8)SquareFile(to);
        after.BlackKingRank = (i8)SquareRank(to);
    }
    return !IsFieldAttackedByWhite(after, after.BlackKingFile, after.BlackKingRank);
}

} // namespace

bool CanBlackFigureMove(const TChessboard& board, int field, int target, u8)
{
    const u8 code = board.Fields[field];
    if (!IsBlackFigure(code)) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = code == BKING ? board.GenerateBlackKingMoves(SquareFile(field), SquareRank(field), moves)
                               : GenerateBlackFigureMoves(board, field, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].To;
        if (code == BKING && AbsInt(SquareFile(to) - SquareFile(field)) == 2) continue;
        // A move onto the target itself does not attack it from there (the king needs a square next to it).
        if (to == target) continue;
        if (!IsBlackMoveLegal(board, field, to)) continue;
        TChessboard after = board;
        after.Fields[field] = EMPTY;
        after.Fields[to] = code;
        if (CanFigureReachField(after, target, to)) return true;
    }
    return false;
}

