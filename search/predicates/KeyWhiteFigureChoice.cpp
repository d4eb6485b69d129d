#include "search/predicates/KeyWhiteFigureChoice.h"

#include "core/AttacksGeometry.h"
#include "search/predicates/CandidateLookAheads.h"
#include "search/probes/Attackers.h"

namespace {

bool IsLineEmptyBetween(const TChessboard& b, int f1, int r1, int f2, int r2)
{
    const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
    for (int f = f1 + df, r = r1 + dr; IsOnBoard(f, r) && (f != f2 || r != r2); f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// The rook on (rf, rr) reaches (tf, tr) round the corner (cf, cr).
bool ReachesRoundCorner(const TChessboard& b, int rf, int rr, int cf, int cr, int tf, int tr)
{
    return !IsWhiteFigure(b.Fields[MakeSquare(cf, cr)]) && IsLineEmptyBetween(b, cf, cr, tf, tr) && IsLineEmptyBetween(b, rf, rr, cf, cr) &&
           !b.IsFieldAttackedByBlack(cf, cr);
}

// Black guards the square: an attacker that is not pinned. (Whether a pinned attacker could still take
// along its pin line is not looked at: a square held only by pinned figures counts as unguarded.)
bool IsGuardedByBlack(const TChessboard& b, int f, int r)
{
    u8 list[17];
    const u8 n = ListBlackFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, f, r, list);
    for (int i = 0; i < n; ++i)
        if ((list[i] & 64) == 0) return true;
    return false;
}

} // namespace

bool CanTwoWhiteHeavyFiguresReachField(const TChessboard& b, int tf, int tr)
{
    int reaching = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != WROOK) continue;
        const int rf = SquareFile(sq), rr = SquareRank(sq);
        if (rf == tf || rr == tr) {
            if (IsLineEmptyBetween(b, rf, rr, tf, tr)) ++reaching;
        } else if (ReachesRoundCorner(b, rf, rr, rf, tr, tf, tr) || ReachesRoundCorner(b, rf, rr, tf, rr, tf, tr)) {
            ++reaching;
        }
    }
    return b.WhiteQueens + reaching >= 2;
}

bool IsKeyWhiteFigureSafe(TChessboard& b, int a, int blocked)
{
    const int af = SquareFile(a), ar = SquareRank(a), bf = SquareFile(blocked), br = SquareRank(blocked);
    const bool sameRank = ar == br, sameFile = af == bf;
    if (!sameRank && !sameFile) return !CanBlackOccupyFieldWithoutMateInOne(b, af, ar);
    if (b.WhiteQueens + b.WhiteRooks >= 2) {
        for (const int side : {-1, 1}) {
            const int f = sameRank ? b.BlackKingFile : af + side, r = sameRank ? ar + side : b.BlackKingRank;
            if (!IsOnBoard(f, r)) continue;
            if (!IsGuardedByBlack(b, f, r) && CanTwoWhiteHeavyFiguresReachField(b, f, r)) return false;
        }
    }
    return !CanBlackOccupyFieldWithoutMateInOne(b, af, ar);
}
