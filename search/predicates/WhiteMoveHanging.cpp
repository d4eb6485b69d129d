// The hanging-figure test of a white move, asked on a copy with the figure moved.
#include "search/predicates/WhiteMoveHanging.h"

#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"

bool WouldWhiteMoveLeaveFigureHanging(const TChessboard& board, int from, int to)
{
    TChessboard b = board;
    u8 code = b.Fields[from];
    AttackScan::LiftFigure(b, to);
    AttackScan::LiftFigure(b, from);
    // The code was read before the lift and becomes a queen here, so the switch raises the count
    // of the figure that now stands: a pawn from e7 to e8 adds to WhiteQueens.
    if (code == WPAWN && SquareRank(to) == 7) code = WQUEEN;
    b.Fields[to] = code;
    b.FigureFieldsValid = 0;  // the tracked squares no longer name the moved figure
    switch (code) {
    case WQUEEN: ++b.WhiteQueens; break;
    case WROOK: ++b.WhiteRooks; break;
    case WBISHOP: ++b.WhiteBishops; break;
    case WKNIGHT: ++b.WhiteKnights; break;
    case WPAWN: ++b.WhitePawns; break;
    case WKING: b.WhiteKingFile = (i8)SquareFile(to), b.WhiteKingRank = (i8)SquareRank(to); break;
    default: break;
    }
    // Looks at each white officer, not only the moved one, because the move can open a black line
    // to another or take away its guard.
    for (int sq = 0; sq < 64; ++sq) {
        const u8 c = b.Fields[sq];
        if (c != WQUEEN && c != WROOK && c != WBISHOP && c != WKNIGHT) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        u8 taker = 0;
        // A guard does not help here; only the king's capture below asks for one.
        if (b.FindBlackAttackerOfFieldExceptKing(f, r, &taker)) return true;
        if (b.BlackKingFile >= 0 && KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) == 1 && !IsFieldAttackedByWhite(b, f, r))
            return true;
    }
    return false;
}
