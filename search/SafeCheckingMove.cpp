/*
 * Tries the moves of one white figure on child boards and answers 1 at the first after which Black
 * cannot take it on its new square. With Black to move, a pass board is built first and the same
 * trial runs on that. Child boards come from the ply stack when there is one, otherwise from a
 * local of the caller.
 */
#include "search/SafeCheckingMove.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/BoardQueries.h"

namespace {

TChessboard* ChildOf(TChessboard& b, TChessboard& local)
{
    TChessboard* slot = b.PlyStack ? b.PlyStack->ChildSlot(b.PliesLeft) : &local;
    // If the slot is the board itself, the local is used; otherwise the board would become its own
    // parent.
    slot = slot == &b ? &local : slot;
    *slot = b;
    slot->Parent = &b;
    return slot;
}

// A one-step king move checks only by uncovering a white slider behind the king.
bool KingStepDiscoversCheck(const TChessboard& b, const TMove& m)
{
    const int f = SquareFile(m.From), r = SquareRank(m.From), kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!IsLineBetweenEmpty(b.Fields, f, r, kf, kr)) return false;
    const int df = Sign(f - kf), dr = Sign(r - kr);
    const int mf = Sign(SquareFile(m.To) - f), mr = Sign(SquareRank(m.To) - r);
    // A step along the line leaves the king on it, still blocking. With the black king on e8, the
    // white king on e4 and a white rook on e1, Ke5 uncovers nothing but Kd4 does.
    if ((mf == df && mr == dr) || (mf == -df && mr == -dr)) return false;
    for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code == EMPTY) continue;
        if (!IsWhiteFigure(code)) return false;
        return (df == 0 || dr == 0) ? (code & FT_ROOK) != 0 : (code & FT_BISHOP) != 0;
    }
    return false;
}

u8 WhiteToMove(TChessboard& b, int field)
{
    if (field < 0 || field > 63 || !IsWhiteFigure(b.Fields[field])) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = b.GenerateWhiteMovesWithCastling(moves);
    const bool king = b.Fields[field] == WKING;
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (m.From != field) continue;
        const bool castling = king && AbsInt(SquareFile(m.To) - SquareFile(m.From)) == 2;
        if (king && !castling && !KingStepDiscoversCheck(b, m)) continue;
        TChessboard local;
        TChessboard* child = ChildOf(b, local);
        TMove move = m;
        if (!child->MakeWhiteMove(&move)) continue;
        const int to = m.To, tf = SquareFile(to), tr = SquareRank(to);
        // Next to the black king the moved figure needs a white guard, or the king takes it. The
        // attacker search below leaves the king out, so this is the only test for him.
        if (KingDistance(tf, tr, child->BlackKingFile, child->BlackKingRank) <= 1 && !IsFieldAttackedByWhite(*child, tf, tr)) continue;
        u8 taker;
        if (!child->FindBlackAttackerOfFieldExceptKing(tf, tr, &taker)) return 1;
    }
    return 0;
}

} // namespace

u8 HasWhiteFigureSafeMoveAfterPass(TChessboard& b, int field)
{
    if (b.IsWhiteToMove()) return WhiteToMove(b, field);
    // A pass is not possible in check, and at 0 plies the unsigned subtraction below would wrap
    // round.
    if (b.BlackKingChecker >= 0 || b.PliesLeft == 0) return 0;
    TChessboard local;
    TChessboard* passed = ChildOf(b, local);
    passed->PliesLeft = (u16)(b.PliesLeft - 1);
    passed->LastMove = TMove{b.BlackKingSquare(), b.BlackKingSquare(), 0, 0};
    if (b.PlyStack) b.PlyStack->SearchState.Data.PerPlyWord[passed->PliesLeft] = 0;
    passed->WhiteKingChecker = -1;
    // The pass board may be the only copy (no ply stack): answer on it before the local goes away.
    return WhiteToMove(*passed, field);
}
