// The safe white promotion test of the reply filter.
#include "search/boardfacts/SafeWhitePromotion.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"

bool IsLineToFieldOpen(const TChessboard& b, int a, int c)
{
    const int df = SquareFile(c) - SquareFile(a), dr = SquareRank(c) - SquareRank(a);
    if (df == 0 && dr == 0) return false;
    if (df != 0 && dr != 0 && AbsInt(df) != AbsInt(dr)) return false;
    const int sf = df > 0 ? 1 : (df < 0 ? -1 : 0), sr = dr > 0 ? 1 : (dr < 0 ? -1 : 0);
    for (int f = SquareFile(a) + sf, r = SquareRank(a) + sr; f != SquareFile(c) || r != SquareRank(c); f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

namespace {

// 0 the target does not count, 1 it counts when the pawn may make the move (pin test), 2 it counts
// outright (a capture backed by a second pawn). The pawn is lifted. `rescuable`: a guarded target may
// be backed by a second pawn, which holds only for the captures of the plain test out of check.
int JudgeTarget(TChessboard& b, int p, int t, bool rescuable, bool withCheck)
{
    const int tf = SquareFile(t), tr = SquareRank(t);
    if (withCheck && !IsLineToFieldOpen(b, t, b.BlackKingSquare())) return 0;
    u8 defender = 0;
    const bool nearKing = KingDistance(t, b.BlackKingSquare()) <= 1;
    const bool fails = (nearKing && !IsFieldAttackedByWhite(b, tf, tr)) || b.FindBlackAttackerOfFieldExceptKing(tf, tr, &defender);
    if (!fails) return 1;
    // A capture that failed is rescued by a second free pawn. Not the push, not the capture of a checking
    // figure, and nothing in the checking form: there the new figure must stand where Black cannot take it.
    // The two accounts of this test differ on the capture of a checking figure: the node set-up's account
    // rescues every failed capture, the account of the secure-promotion test (IsWhitePawnPromotionSecure,
    // the routine that the capture, queen and late rules call by name, and so the one that defines it) never
    // rescues a capture out of check. Every filter instance shares this one test, in the defining routine's
    // form, the checking form included.
    if (!rescuable || !IsFieldAttackedByFreeWhitePawn(b, tf, tr)) return 0;
    // The pawn two files further on the same rank backs the capture: without it at most one black
    // figure bears on the new square.
    const int partnerFile = 2 * tf - SquareFile(p);
    if (partnerFile < 0 || partnerFile > 7) return 0;
    const int partner = MakeSquare(partnerFile, SquareRank(p));
    const u8 saved = b.Fields[partner];
    b.Fields[partner] = EMPTY;
    u8 list[32];
    const int n = b.ListBlackFiguresAttackingField(tf, tr, list);
    b.Fields[partner] = saved;
    return n <= 1 ? 2 : 0;
}

bool PawnPromotesSafely(TChessboard& b, int p, bool withCheck)
{
    const int f = SquareFile(p);
    int targets[3];
    bool rescuable[3];
    int n = 0;
    const int checker = b.WhiteKingChecker;
    if (checker >= 0) {
        if (checker >= 64 || SquareRank(checker) != 7) return false;
        // The capture of the checker gets no second-pawn rescue: the secure-promotion test's form, which
        // defines the test (see JudgeTarget).
        if ((f > 0 && checker == p + 7) || (f < 7 && checker == p + 9)) targets[n] = checker, rescuable[n++] = false;
    } else {
        if (b.Fields[p + 8] == EMPTY) targets[n] = p + 8, rescuable[n++] = false;
        if (f > 0 && IsBlackFigure(b.Fields[p + 7])) targets[n] = p + 7, rescuable[n++] = !withCheck;
        if (f < 7 && IsBlackFigure(b.Fields[p + 9])) targets[n] = p + 9, rescuable[n++] = !withCheck;
    }
    for (int i = 0; i < n; ++i) {
        b.Fields[p] = EMPTY;
        const int verdict = JudgeTarget(b, p, targets[i], rescuable[i], withCheck);
        b.Fields[p] = WPAWN;
        if (verdict == 2 || (verdict == 1 && !IsPinnedForCapture(b, true, p, targets[i]))) return true;
    }
    return false;
}

} // namespace

bool HasSafeWhitePromotion(TChessboard& b, bool withCheck, u8 onlyPawn)
{
    if (b.WhitePawns == 0) return false;
    for (int p = 48; p < 56; ++p) {
        if (onlyPawn != NoSquare && p != onlyPawn) continue;
        if (b.Fields[p] == WPAWN && PawnPromotesSafely(b, p, withCheck)) return true;
    }
    return false;
}

bool IsWhitePawnPromotionSecure(TChessboard& b, int pawnField)
{
    return pawnField >= 48 && pawnField < 56 && b.Fields[pawnField] == WPAWN && PawnPromotesSafely(b, pawnField, false);
}

bool HasSecureWhitePawnPromotion(TChessboard& b) { return HasSafeWhitePromotion(b); }

bool HasSecureCheckingWhitePawnPromotion(TChessboard& b) { return HasSafeWhitePromotion(b, true); }
