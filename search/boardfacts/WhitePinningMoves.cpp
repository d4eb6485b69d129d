/*
 * Lists White's moves against one figure that stands on an open line to the black king. The search
 * takes the direction from the king to the figure and walks on beyond it, collecting slider moves
 * and promotions to the squares it reaches, until a figure closes the ray. A white slider already
 * holding the pin yields the moves with which it leaves the line. Castling is looked at last,
 * apart from the walk.
 */
#include "search/boardfacts/WhitePinningMoves.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Looks at the squares strictly between the two, so neighbours give true. Both must share a line,
// or the loop would miss its end and run off the board; callers test the line first.
bool IsOpenBetween(const TChessboard& b, int fa, int ra, int fb, int rb)
{
    const int sf = Sign(fb - fa), sr = Sign(rb - ra);
    for (int f = fa + sf, r = ra + sr; f != fb || r != rb; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

bool OnDiagonal(int a, int b) { return a != b && std::abs(SquareFile(a) - SquareFile(b)) == std::abs(SquareRank(a) - SquareRank(b)); }
bool OnStraight(int a, int b) { return a != b && (SquareFile(a) == SquareFile(b) || SquareRank(a) == SquareRank(b)); }

void Put(TMove*& out, int from, int to, u8 promotion)
{
    out->From = (u8)from;
    out->To = (u8)to;
    out->Promotion = promotion;
    out->SortKey = 0;
    ++out;
}

// The white figures of one code, from the tracked squares or in square order.
template <bool Tracked>
int CollectWhite(const TChessboard& b, u8 code, int* squares)
{
    int n = 0;
    if constexpr (Tracked) {
        const i8* tracked = nullptr;
        int slots = 0;
        if (code == WQUEEN) {
            if (b.WhiteQueens > 0 && b.WhiteQueenField >= 0 && b.WhiteQueenField < 64 && b.Fields[b.WhiteQueenField] == WQUEEN)
                squares[n++] = b.WhiteQueenField;
            return n;
        }
        if (code == WROOK) tracked = b.WhiteRookFields, slots = b.WhiteRooks;
        if (code == WBISHOP) tracked = b.WhiteBishopFields, slots = b.WhiteBishops;
        for (int i = 0; i < 2 && i < slots; ++i)
            if (tracked[i] >= 0 && tracked[i] < 64 && b.Fields[tracked[i]] == code) squares[n++] = tracked[i];
        return n;
    } else {
        // The limit of 10 is the size of the caller's array; two rooks and eight promoted pawns
        // just reach it.
        for (int sq = 0; sq < 64 && n < 10; ++sq)
            if (b.Fields[sq] == code) squares[n++] = sq;
        return n;
    }
}

template <bool Tracked>
u8 GeneratePinningMoves(const TChessboard& b, TMove* out, int tf, int tr)
{
    TMove* const start = out;
    if (!OnBoard(tf, tr)) return 0;
    const int t = MakeSquare(tf, tr), k = b.BlackKingSquare();
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const u8 code = b.Fields[t];
    // A pawn on the king's file can still step along a file pin, which costs it only its captures.
    // A pawn on 36 counts as blocked when 28 is occupied and 27 or 29 holds a white figure. The
    // file tests stop wrapping: 32 - 9 would be 23, on the opposite edge.
    const bool blockedPawn = code == BPAWN && tr > 0 && b.Fields[t - 8] != EMPTY &&
                             ((tf > 0 && IsWhiteFigure(b.Fields[t - 9])) || (tf < 7 && IsWhiteFigure(b.Fields[t - 7])));
    const bool straight = tf == kf || tr == kr;
    const bool diagonal = !straight && OnDiagonal(t, k);
    // The king's own square must be excluded: both signs would be 0 and the walk would never leave
    // it.
    const bool open = (straight || diagonal) && t != k && IsOpenBetween(b, kf, kr, tf, tr);
    const int sf = Sign(tf - kf), sr = Sign(tr - kr);

    // Walks the ray beyond T with sliders of the given kind.
    const auto walk = [&](u8 kindBits, u8 sliderCode, u8 secondPromotion, auto keepsPin) {
        for (int f = tf + sf, r = tr + sr; OnBoard(f, r); f += sf, r += sr) {
            const int x = MakeSquare(f, r);
            const u8 here = b.Fields[x];
            if (IsWhiteFigure(here)) {
                // This slider already pins along the ray. Its moves that stay on the line keep the
                // pin and are dropped; a white figure of another kind just closes the ray.
                if ((here & kindBits) == kindBits) {
                    TMove moves[MaxMovesPerPosition];
                    const u8 n = b.GenerateWhiteFigureMoves(x, moves);
                    for (int i = 0; i < n; ++i)
                        if (!keepsPin(moves[i].To, x)) *out++ = moves[i];
                }
                return;
            }
            if (here == EMPTY && r == 7 && b.Fields[x - 8] == WPAWN) {
                Put(out, x - 8, x, FT_QUEEN);
                Put(out, x - 8, x, secondPromotion);
            }
            int squares[10];
            for (u8 slider : {(u8)WQUEEN, sliderCode}) {
                const int n = CollectWhite<Tracked>(b, slider, squares);
                for (int i = 0; i < n; ++i) {
                    const int s = squares[i];
                    const bool line = kindBits == 0x44 ? OnDiagonal(s, x) : OnStraight(s, x);
                    if (line && IsOpenBetween(b, SquareFile(s), SquareRank(s), f, r)) Put(out, s, x, 0);
                }
            }
            // Tested after the moves to x, since a slider may capture there and pin from that
            // square; what lies beyond is closed.
            if (IsBlackFigure(here)) return;
        }
    };

    if (open && diagonal && (code & 0x84) != 0x84 && b.WhiteQueens + b.WhiteBishops > 0)
        walk(0x44, WBISHOP, FT_BISHOP, [&](int to, int x) { return OnDiagonal(to, k) && OnDiagonal(to, x); });
    if (open && straight && (code & 0x88) != 0x88 && b.WhiteQueens + b.WhiteRooks > 0 && (code != BPAWN || tr == kr || blockedPawn))
        walk(0x48, WROOK, FT_ROOK, [&](int to, int) { return tf == kf ? SquareFile(to) == kf : SquareRank(to) == kr; });

    // Castling onto the pin line.
    if (open && b.WhiteKingFile == 4 && b.WhiteKingRank == 0 && b.WhiteKingChecker < 0) {
        for (int side = 0; side < 2; ++side) {
            const bool kingSide = side == 1;
            const int rookHome = kingSide ? 7 : 0, rookTo = kingSide ? 5 : 3;
            if (b.Fields[rookHome] != WROOK) continue;
            // The black king must stand above the figure on the file where the rook lands, as with
            // the king on 61, the figure on 45 and the rook arriving on 5.
            const bool fileCase = kf == rookTo && tf == rookTo && kr > tr && code != BPAWN;
            const bool rankCase = kr == 0 && tr == 0;
            if (!fileCase && !rankCase) continue;
            if (!b.HasWhiteCastlingRight(kingSide)) continue;
            if (!OnStraight(rookTo, t) || !IsOpenBetween(b, rookTo, 0, tf, tr)) continue;
            const int pass1 = kingSide ? 5 : 3, pass2 = kingSide ? 6 : 2;
            // The king crosses the first square and lands on the second, so neither may be
            // attacked; a check at the start was ruled out above.
            if (b.IsFieldAttackedByBlack(pass1, 0) || b.IsFieldAttackedByBlack(pass2, 0)) continue;
            Put(out, 4, kingSide ? 6 : 2, 0);
        }
    }
    return (u8)(out - start);
}

} // namespace

u8 GenerateWhitePinningMovesTracked(const TChessboard& board, TMove* out, int file, int rank)
{
    return GeneratePinningMoves<true>(board, out, file, rank);
}

// The scan frees this variant from the tracked squares, not from the counts: WhiteQueens,
// WhiteBishops and WhiteRooks still decide whether the ray is walked.
u8 GenerateWhitePinningMovesByScan(const TChessboard& board, TMove* out, int file, int rank)
{
    return GeneratePinningMoves<false>(board, out, file, rank);
}
