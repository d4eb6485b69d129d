/*
 * Decides whether a black move gives up the last guard of the square in front of a white pawn on
 * its seventh rank. The moving figure must attack that square beforehand, no other black figure
 * may guard it, and the king may not be able to step in. The mover's new square is then tested for
 * a line to the promotion square and for blockers on it. All of this runs on copies, so the
 * caller's board stays unchanged.
 */
#include "search/heuristictests/PromotionFieldGuards.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

namespace {

// The kinds of line a slider of `type` moves along between the two squares.
bool IsLineOfKind(int a, int b, u8 type)
{
    const int df = SquareFile(b) - SquareFile(a), dr = SquareRank(b) - SquareRank(a);
    if (a == b) return false;
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = AbsInt(df) == AbsInt(dr);
    if (type == FT_ROOK) return straight;
    if (type == FT_BISHOP) return diagonal;
    if (type == FT_QUEEN) return straight || diagonal;
    return false;
}

// The squares must differ and share a line, otherwise the walk never meets c; callers check
// IsLineOfKind first. Neither end square is examined.
bool IsPathEmpty(const TChessboard& b, int a, int c)
{
    const int df = SquareFile(c) - SquareFile(a), dr = SquareRank(c) - SquareRank(a);
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = SquareFile(a) + sf, r = SquareRank(a) + sr; MakeSquare(f, r) != c; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// Pawns and kings give false here, so their moves never count as giving up the guard.
bool DoesFigureAttack(const TChessboard& b, int from, int target)
{
    const u8 type = FigureType(b.Fields[from]);
    if (type == FT_KNIGHT) {
        const int df = AbsInt(SquareFile(from) - SquareFile(target)), dr = AbsInt(SquareRank(from) - SquareRank(target));
        return (df == 1 && dr == 2) || (df == 2 && dr == 1);
    }
    return IsLineOfKind(from, target, type) && IsPathEmpty(b, from, target);
}

}  // namespace

bool DoesBlackMoveAbandonPromotionField(const TChessboard& board, const TMove& move, u8 pawnField)
{
    if (pawnField > 63 || SquareRank(pawnField) != 6) return false;
    const int p = pawnField + 8;
    if (move.To == p || move.From == board.BlackKingSquare() || move.From == p || board.Fields[p] != EMPTY) return false;
    // The pawn's own square no longer blocks the lines to P once it has stepped forward.
    TChessboard lifted = board;
    lifted.Fields[pawnField] = EMPTY;
    const u8 code = lifted.Fields[move.From];
    if (!IsBlackFigure(code) || !DoesFigureAttack(lifted, move.From, p)) return false;
    const int pf = SquareFile(p), pr = SquareRank(p);
    u8 guards[32];
    const u8 n = ListBlackFiguresAttackingFieldWithXRayMarkPinned(lifted, pf, pr, guards);
    for (int i = 0; i < n; ++i) {
        // The mask removes the mark bits and leaves the square. The king is skipped because the
        // next test handles it.
        const int g = guards[i] & 63;
        if (g != move.From && lifted.Fields[g] != BKING) return false;
    }
    if (KingDistance(lifted.BlackKingSquare(), p) == 1 && !IsFieldAttackedByWhite(lifted, pf, pr)) return false;
    const u8 type = FigureType(code);
    if (type == FT_KNIGHT) return true;
    if (type != FT_BISHOP && type != FT_ROOK && type != FT_QUEEN) return false;
    if (!IsLineOfKind(move.To, p, type)) return true;
    // The slider stays on a line to P: it gives the guard up only when something now stands between.
    TChessboard after = lifted;
    // A queen going from a8 to a4 still aims at e8 along the diagonal, so the guard is lost only
    // if b5, c6 or d7 is occupied.
    after.Fields[move.To] = code;
    after.Fields[move.From] = EMPTY;
    return !IsPathEmpty(after, move.To, p);
}
