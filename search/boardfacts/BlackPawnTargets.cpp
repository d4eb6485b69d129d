#include "search/boardfacts/BlackPawnTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/BoardQueries.h"
#include "search/boardfacts/BlackFigureReach.h"

namespace {

int KingDistance(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }
bool IsEdgeSquare(int s) { return SquareFile(s) == 0 || SquareFile(s) == 7 || SquareRank(s) == 0 || SquareRank(s) == 7; }

// The black pawn on `d` is held by a pin to its king for the move to `t`.
bool IsPawnPinnedFor(const TChessboard& b, int d, int t)
{
    const int k = b.BlackKingSquare();
    const int df = SquareFile(d) - SquareFile(k), dr = SquareRank(d) - SquareRank(k);
    if (!(df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) return false;
    if (IsEdgeSquare(d)) {
        if (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) return false;
        const bool edgeFile = SquareFile(d) == SquareFile(k) && (SquareFile(d) == 0 || SquareFile(d) == 7);
        const bool edgeRank = SquareRank(d) == SquareRank(k) && (SquareRank(d) == 0 || SquareRank(d) == 7);
        if (!edgeFile && !edgeRank) return false;
    }
    const int tf = SquareFile(t) - SquareFile(k), tr = SquareRank(t) - SquareRank(k);
    if (df * tr == dr * tf) return false;  // the move stays on the line through the king
    return b.IsPinnedToBlackKing(SquareFile(d), SquareRank(d));
}

bool IsPawnSupported(const TChessboard& b, int p)
{
    const int f = SquareFile(p), r = SquareRank(p);
    if (r >= 6) return false;
    for (int x : {f - 1, f + 1}) {
        if (x < 0 || x > 7) continue;
        const int q = MakeSquare(x, r + 1);
        if (b.Fields[q] == BPAWN && !IsPawnPinnedFor(b, q, p)) return true;
    }
    return false;
}

// Black has no other move once the winnable low pawn on `p` is gone for good: neither the pawn nor any
// other black figure can move.
bool IsPawnStuck(TChessboard& b, int p)
{
    const int f = SquareFile(p), r = SquareRank(p);
    for (int x : {f - 1, f + 1})
        if (x >= 0 && x < 8 && IsWhiteFigure(b.Fields[MakeSquare(x, r - 1)]) && !IsPawnPinnedFor(b, p, MakeSquare(x, r - 1))) return false;
    const int push = p - 8;
    if (!IsPawnPinnedFor(b, p, push) && b.Fields[push] == EMPTY) {
        // The pawn is lifted off its square on the board itself for the two attack tests and put back at once.
        b.Fields[p] = EMPTY;
        const bool pushes = !b.IsFieldAttackedByWhiteByScan(f, r - 1) || b.IsFieldAttackedByBlack(f, r - 1);
        b.Fields[p] = BPAWN;
        if (pushes) return false;
    }
    const int k = b.BlackKingSquare(), kf = b.BlackKingFile;
    for (int s = 0; s < 64; ++s) {
        const u8 c = b.Fields[s];
        if (!IsBlackFigure(c) || s == p) continue;
        bool ask = c == BKING;
        if (c == BPAWN)
            ask = (SquareFile(s) == kf && s >= 8 && b.Fields[s - 8] == EMPTY) ||
                  (kf > 0 && s == k - 9 && (kf == 1 || (SquareFile(s) > 0 && s >= 9 && IsWhiteFigure(b.Fields[s - 9])))) ||
                  (kf < 7 && s == k - 7 && (kf == 6 || (SquareFile(s) < 7 && s >= 7 && IsWhiteFigure(b.Fields[s - 7]))));
        if (!ask && IsBlackFigurePinnedImmobile(b, SquareFile(s), SquareRank(s))) continue;
        if (CanBlackFigureMove(b, s, p, 0)) return false;
    }
    return true;
}

}  // namespace

bool DoesWhiteMoveLeaveNoSafePromotion(TChessboard& board, u8 from, u8 to)
{
    // The capture is played on the board itself and taken back after each test. RemoveFigure and PutFigure
    // restore the squares and the counters, but a second tracked field moved up into the first comes back in
    // another order than it had: the king fields, counters and tracked fields (one run of bytes) are kept
    // aside and written back with the squares, so that the caller's board is left exactly as it was.
    u8* const derived = reinterpret_cast<u8*>(&board.WhiteKingFile);
    constexpr size_t derivedBytes = offsetof(TChessboard, FigureFieldsValid) + 1 - offsetof(TChessboard, WhiteKingFile);
    u8 kept[derivedBytes];
    for (int s = 8; s < 16; ++s) {
        if (board.Fields[s] != BPAWN || s == to) continue;
        const int f = SquareFile(s);
        int targets[3], n = 0;
        if (f > 0 && IsWhiteFigure(board.Fields[s - 9])) targets[n++] = s - 9;
        if (board.Fields[s - 8] == EMPTY) targets[n++] = s - 8;
        if (f < 7 && IsWhiteFigure(board.Fields[s - 7])) targets[n++] = s - 7;
        for (int i = 0; i < n; ++i) {
            const u8 mover = board.Fields[from], taken = board.Fields[to];
            std::memcpy(kept, derived, derivedBytes);
            RemoveFigure(board, to);
            RemoveFigure(board, from);
            board.PutFigure(to, mover);
            board.Fields[s] = EMPTY;
            const bool open = !board.IsFieldAttackedByWhiteByScan(SquareFile(targets[i]), SquareRank(targets[i]));
            board.Fields[s] = BPAWN;
            const bool safe = open && !IsFieldAttackedByWhite(board, board.BlackKingFile, board.BlackKingRank);
            RemoveFigure(board, to);
            board.PutFigure(from, mover);
            board.PutFigure(to, taken);
            std::memcpy(derived, kept, derivedBytes);
            if (safe) return false;
        }
    }
    return true;
}

u8 AssessBlackPawnTargets(TChessboard& b, u8& attacked, u8& winnable, u8& freeDistance, u8& unsupportedDistance, u8& attackedLow,
                          u8& winnableLow, u8& stuckLow, const TFieldList<23>* pawns)
{
    attacked = winnable = attackedLow = winnableLow = stuckLow = 0;
    freeDistance = unsupportedDistance = 8;
    int squares[64], count = 0;
    if (pawns) {
        for (int i = 0; i < pawns->Count; ++i)
            if (pawns->Fields[i] < 64 && b.Fields[pawns->Fields[i]] == BPAWN) squares[count++] = pawns->Fields[i];
    } else {
        for (int s = 0; s < 64; ++s)
            if (b.Fields[s] == BPAWN) squares[count++] = s;
    }
    int total = 0;
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    for (int i = 0; i < count; ++i) {
        const int p = squares[i], f = SquareFile(p), r = SquareRank(p);
        u8 list[20];
        int n = ListWhiteFiguresAttackingFieldExceptKing(b, f, r, list);
        if (KingDistance(wk, p) == 1) list[n++] = (u8)wk;
        total += n;
        const bool supported = IsPawnSupported(b, p);
        if (n > 0) {
            ++attacked;
            if (p < 24) ++attackedLow;
            bool canWin = r >= 2 && ((f > 0 && b.Fields[MakeSquare(f - 1, r - 1)] == WPAWN) || (f < 7 && b.Fields[MakeSquare(f + 1, r - 1)] == WPAWN));
            if (!canWin)
                canWin = !supported && !(n == 1 && (KingDistance(bk, p) == 1 || !DoesWhiteMoveLeaveNoSafePromotion(b, list[0] & 63, (u8)p)));
            if (canWin) {
                ++winnable;
                if (p < 24) {
                    ++winnableLow;
                    if (IsPawnStuck(b, p)) ++stuckLow;
                }
            }
        }
        const int d = KingDistance(wk, p);
        if (d < freeDistance && !supported && KingDistance(bk, p) >= 2) freeDistance = (u8)d;
        if (d < unsupportedDistance && !supported) unsupportedDistance = (u8)d;
    }
    return (u8)std::min(total, 255);
}

void RemoveFigure(TChessboard& b, int field)
{
    const u8 code = b.Fields[field];
    b.Fields[field] = EMPTY;
    auto untrack = [&](u8& count, i8* slots) {
        if (count > 1 && b.FigureFieldsValid && slots[0] == field) slots[0] = slots[1];
        --count;
    };
    switch (code) {
    case WQUEEN: --b.WhiteQueens; break;
    case WROOK: untrack(b.WhiteRooks, b.WhiteRookFields); break;
    case WBISHOP: untrack(b.WhiteBishops, b.WhiteBishopFields); break;
    case WKNIGHT: untrack(b.WhiteKnights, b.WhiteKnightFields); break;
    case WPAWN: --b.WhitePawns; break;
    case BQUEEN: --b.BlackQueens; break;
    case BROOK: --b.BlackRooks; break;
    case BBISHOP: --b.BlackBishops; break;
    case BKNIGHT: --b.BlackKnights; break;
    case BPAWN: --b.BlackPawns; break;
    default: break;
    }
}
