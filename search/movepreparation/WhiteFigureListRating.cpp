/*
 * Splits the listed black figures into won and merely attacked ones, keeps the best rank of each
 * group and folds both into one signed number.
 */
#include "search/movepreparation/WhiteFigureListRating.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

namespace {

int Rank(u8 code, bool minorAsRook)
{
    switch (FigureType(code)) {
    case FT_KING: return 5;
    case FT_QUEEN: return 4;
    case FT_ROOK: return 3;
    case FT_BISHOP:
    case FT_KNIGHT: return minorAsRook ? 3 : 2;
    case FT_PAWN: return 1;
    default: return 0;
    }
}

}  // namespace

int RateWhiteFiguresOnFieldList(TChessboard& board, u8 count, const u8* fields, const u8* flags, bool runningPawn)
{
    const TChessboard& b = board;
    // Without rooks and queens (and no running pawn) a minor figure decides as much as a rook would.
    const bool minorAsRook = b.WhiteQueens + b.WhiteRooks + b.BlackQueens + b.BlackRooks == 0 && !runningPawn;
    const bool inCheck = b.WhiteKingChecker >= 0;
    int won = 0, attacked = 0;
    for (int i = 0; i < count; ++i) {
        const int sq = fields[i];
        // A figure listed on the square that Black's reply left has moved away, so its entry no
        // longer counts.
        if (sq > 63 || sq == b.LastMove.From) continue;
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code)) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (!IsFieldAttackedByWhite(b, f, r)) continue;
        const int rank = Rank(code, minorAsRook);
        const bool nextToCheckedKing = inCheck && KingDistance(sq, b.WhiteKingSquare()) == 1;
        const bool undefended = !b.IsFieldAttackedByBlack(f, r);
        // With null flags a defended queen counts as merely attacked, unless it stands next to the
        // checked white king.
        const bool cheapQueenTaker = code == BQUEEN && flags && flags[i] == 1;
        if (nextToCheckedKing || undefended || cheapQueenTaker) won = std::max(won, rank);
        else attacked = std::max(attacked, rank);
    }
    // A won figure outweighs a merely attacked one of higher rank: a won pawn and an attacked rook
    // give 1, the rook alone -3.
    if (won > 0) return won;
    return -attacked;
}
