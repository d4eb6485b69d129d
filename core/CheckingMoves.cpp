// Checking moves of either side: per figure its direct checks, then its discovered checks.
//
// One template serves both colours. The geometry (ray orders, knight table) is the same for both;
// only the pawn rules are mirrored, and White removes discovered checks that repeat a direct check
// of the same figure while Black keeps them.
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/MoveWriter.h"

using namespace MoveWriter;

namespace {

template <bool White>
struct TCheckingMoves {
    const TChessboard& B;
    int Kf, Kr;  // the king to be checked (the other side's)
    int King = -1;
    u64 Occupied = 0;
    u64 KingSees = 0;  // the squares from which the line to the king is empty: what a queen on the king's square would see

    explicit TCheckingMoves(const TChessboard& b)
        : B(b), Kf(White ? b.BlackKingFile : b.WhiteKingFile), Kr(White ? b.BlackKingRank : b.WhiteKingRank)
    {
        if (Kf < 0) return;
        King = MakeSquare(Kf, Kr);
        Occupied = OccupiedSquares(b.Fields);
        for (int d = 0; d < 8; ++d) KingSees |= RayUpToFirst(King, d, Occupied);
    }

    static bool IsOwn(u8 code) { return White ? IsWhiteFigure(code) : IsBlackFigure(code); }
    static bool IsEnemy(u8 code) { return White ? IsBlackFigure(code) : IsWhiteFigure(code); }
    static bool IsOwnLineSlider(u8 code) { return White ? IsWhiteLineSlider(code) : IsBlackLineSlider(code); }
    static bool IsOwnDiagonalSlider(u8 code) { return White ? IsWhiteDiagonalSlider(code) : IsBlackDiagonalSlider(code); }
    static bool IsEnemyPawn(u8 code) { return IsEnemy(code) && FigureType(code) == FT_PAWN; }
    static constexpr int Forward = White ? 1 : -1;
    // Rank counted from the side's own first rank.
    static constexpr int Relative(int rank) { return White ? rank : 7 - rank; }

    u8 At(int f, int r) const { return B.Fields[MakeSquare(f, r)]; }

    // (f, r) is on one line with the king, not the king's square, and every square strictly between is empty.
    bool IsPathToKingEmpty(int f, int r) const { return (KingSees >> MakeSquare(f, r)) & 1; }
    bool IsPathToKingEmpty(int square) const { return (KingSees >> square) & 1; }
    // The same with the square `vacated` counted as empty.
    bool IsPathToKingEmptyWithout(int f, int r, int vacated) const
    {
        if (!AreOnOneLine(f, r, Kf, Kr) || (f == Kf && r == Kr)) return false;
        return !(SquaresBetween(MakeSquare(f, r), King) & Occupied & ~(1ull << vacated));
    }
    // The first occupied square on the ray `direction` from `square`; -1 when the ray holds none.
    int FirstOccupied(int square, int direction) const
    {
        const u64 met = RayTables.Ray[square][direction] & Occupied;
        return met ? NearestOnRay(met, direction) : -1;
    }
    // A slider on `square` on one line with the king: the capture of the lone figure of the other side
    // standing between them (false when the line is empty or the nearest figure is not a lone enemy).
    bool CapturesLoneBlocker(int square, TMove*& out) const
    {
        const int d = RayTables.Direction[square][King];
        const u64 between = SquaresBetween(square, King) & Occupied;
        if (!between) return false;
        const int x = NearestOnRay(between, d);
        if (!IsEnemy(B.Fields[x]) || !IsPathToKingEmpty(x)) return false;
        Put(out, square, x);
        return true;
    }

    // The other side's pawn on `square` has just made its double step: it came from two ranks further
    // on in this side's direction of play (a black pawn from e7 to e5 when White is to move).
    bool JustDoubleStepped(int square) const
    {
        return B.Parent && B.LastMove.To == square && B.LastMove.From == square + 16 * Forward;
    }

    void Castlings(TMove*& out) const;
    void PawnChecks(int f, int r, TMove*& out) const;
    void PromotionChecks(int from, int to, TMove*& out) const;
    void BishopChecks(int f, int r, TMove*& out) const;
    void RookChecks(int f, int r, TMove*& out) const;
    void QueenChecks(int f, int r, TMove*& out) const;
    void KnightChecks(int f, int r, TMove*& out) const;
    u8 DiscoveredChecks(int f, int r, TMove* out) const;
    u8 Generate(TMove* out) const;
};

template <bool White>
void TCheckingMoves<White>::Castlings(TMove*& out) const
{
    const int base = White ? 0 : 56;
    const int rank = White ? 0 : 7;
    const bool inCheck = (White ? B.WhiteKingChecker : B.BlackKingChecker) >= 0;
    if (inCheck) return;
    auto attacked = [&](int file) { return White ? B.IsFieldAttackedByBlack(file, rank) : IsFieldAttackedByWhite(B, file, rank); };
    auto hasRight = [&](bool kingSide) { return White ? B.HasWhiteCastlingRight(kingSide) : B.HasBlackCastlingRight(kingSide); };
    // The rook lands on the f-file (short) or d-file (long) and checks along that file.
    if (Kf == 5 && B.Fields[base + 5] == EMPTY && B.Fields[base + 6] == EMPTY && IsPathToKingEmpty(5, rank) && hasRight(true) &&
        !attacked(5) && !attacked(6))
        Put(out, base + 4, base + 6);
    if (Kf == 3 && B.Fields[base + 1] == EMPTY && B.Fields[base + 2] == EMPTY && B.Fields[base + 3] == EMPTY &&
        IsPathToKingEmpty(3, rank) && hasRight(false) && !attacked(3) && !attacked(2))
        Put(out, base + 4, base + 2);
}

template <bool White>
void TCheckingMoves<White>::PromotionChecks(int from, int to, TMove*& out) const
{
    const int tf = SquareFile(to), tr = SquareRank(to);
    // Lines from the promotion square to the king, every square tested with the pawn's square empty: the move
    // vacates it, and a capture promotion may leave it on the line (b7xa8 with the king on h1), where the
    // pawn read as still standing would hide the promoted queen's or bishop's check.
    const bool onLine = (Kr == tr || Kf == tf) && IsPathToKingEmptyWithout(tf, tr, from);
    const bool onDiagonal = Kf != tf && AbsInt(Kf - tf) == AbsInt(Kr - tr) && IsPathToKingEmptyWithout(tf, tr, from);
    const bool knight = AbsInt(Kf - tf) * AbsInt(Kr - tr) == 2;
    if (onLine || onDiagonal) Put(out, from, to, FT_QUEEN);
    if (onLine) Put(out, from, to, FT_ROOK);
    if (onDiagonal) Put(out, from, to, FT_BISHOP);
    if (knight) Put(out, from, to, FT_KNIGHT);
}

template <bool White>
void TCheckingMoves<White>::PawnChecks(int f, int r, TMove*& out) const
{
    const int sq = MakeSquare(f, r);
    const int ahead = sq + 8 * Forward;
    const int rel = Relative(r);
    // En passant that opens the king's rank or a diagonal through the taken pawn.
    if (rel == 4) {
        for (int df : {-1, 1}) {
            const int tf = f + df;
            if (tf < 0 || tf > 7) continue;
            const int t = sq + df;
            if (!IsEnemyPawn(B.Fields[t]) || !JustDoubleStepped(t)) continue;
            const bool onRank = Kr == r;
            const bool onDiagonal = Kf != tf && AbsInt(Kf - tf) == AbsInt(Kr - r);
            if (!onRank && !onDiagonal) continue;
            const int sf = Sign(tf - Kf), sr = Sign(r - Kr);
            bool passedPawn = false;
            u8 first = EMPTY;
            for (int x = Kf + sf, y = Kr + sr; IsOnBoard(x, y); x += sf, y += sr) {
                const int s = MakeSquare(x, y);
                if (s == t) passedPawn = true;
                if (s == t || (onRank && s == sq)) continue;
                if (B.Fields[s] != EMPTY) {
                    first = B.Fields[s];
                    break;
                }
            }
            if (passedPawn && (onRank ? IsOwnLineSlider(first) : IsOwnDiagonalSlider(first))) Put(out, sq, t + 8 * Forward);
        }
    }
    // The king two ranks ahead: a push, captures and en passant onto the squares that attack it.
    if (Kr - r == 2 * Forward) {
        if (AbsInt(Kf - f) == 1) {
            if (B.Fields[ahead] == EMPTY) Put(out, sq, ahead);
        } else if (Kf == f) {
            if (f > 0 && IsEnemy(B.Fields[ahead - 1])) Put(out, sq, ahead - 1);
            if (f < 7 && IsEnemy(B.Fields[ahead + 1])) Put(out, sq, ahead + 1);
        }
        if (AbsInt(Kf - f) == 2) {
            const int mid = ahead + Sign(Kf - f);
            if (IsEnemy(B.Fields[mid])) Put(out, sq, mid);
        }
        if (rel == 4) {
            if (f < 7 && (Kf == f || Kf == f + 2) && IsEnemyPawn(B.Fields[sq + 1]) && JustDoubleStepped(sq + 1))
                Put(out, sq, ahead + 1);
            if (f > 0 && (Kf == f || Kf == f - 2) && IsEnemyPawn(B.Fields[sq - 1]) && JustDoubleStepped(sq - 1))
                Put(out, sq, ahead - 1);
        }
    }
    // Double step from the second rank onto a square that attacks the king.
    if (rel == 1 && Kr - r == 3 * Forward && AbsInt(Kf - f) == 1 && B.Fields[ahead] == EMPTY &&
        B.Fields[ahead + 8 * Forward] == EMPTY)
        Put(out, sq, ahead + 8 * Forward);
    // Promotions that check: the push, then the capture towards f + 1, then towards f - 1.
    if (rel == 6) {
        if (B.Fields[ahead] == EMPTY) PromotionChecks(sq, ahead, out);
        if (f < 7 && IsEnemy(B.Fields[ahead + 1])) PromotionChecks(sq, ahead + 1, out);
        if (f > 0 && IsEnemy(B.Fields[ahead - 1])) PromotionChecks(sq, ahead - 1, out);
    }
}

template <bool White>
void TCheckingMoves<White>::BishopChecks(int f, int r, TMove*& out) const
{
    if (SquareColour(MakeSquare(f, r)) != SquareColour(MakeSquare(Kf, Kr))) return;
    const int sq = MakeSquare(f, r);
    // On the king's diagonal: the capture of a lone black blocker.
    if (sq != King && AbsInt(Kf - f) == AbsInt(Kr - r) && CapturesLoneBlocker(sq, out)) return;
    // The two rays heading for the king's rank (or file) to where they cross the king's diagonals: each
    // ends on its first figure or its first square on a diagonal of the king, whichever comes first, and
    // that square is taken when it holds no own figure and sees the king.
    // Towards the king's rank: west then east of the way up (or down); towards its file: south then north.
    int rays[2];
    if (AbsInt(Kr - r) >= AbsInt(Kf - f)) {
        rays[0] = Kr > r ? 3 : 5, rays[1] = Kr > r ? 1 : 7;
    } else {
        rays[0] = Kf > f ? 7 : 5, rays[1] = Kf > f ? 1 : 3;
    }
    const u64 kingDiagonals = LineTables.Diagonals[King];
    const u64 stops = Occupied | kingDiagonals, checks = KingSees & kingDiagonals;
    for (const int d : rays) {
        const u64 met = RayTables.Ray[sq][d] & stops;
        if (!met) continue;
        const int x = NearestOnRay(met, d);
        if (!IsOwn(B.Fields[x]) && ((checks >> x) & 1)) Put(out, sq, x);
    }
}

template <bool White>
void TCheckingMoves<White>::RookChecks(int f, int r, TMove*& out) const
{
    const int sq = MakeSquare(f, r);
    if (sq != King && (f == Kf || r == Kr) && CapturesLoneBlocker(sq, out)) return;
    // (rook file, king rank) along the rook's file, then (king file, rook rank) along its rank.
    const int targets[2][2] = {{f, Kr}, {Kf, r}};
    for (const auto& t : targets) {
        const int tf = t[0], tr = t[1];
        if ((tf == f && tr == r) || (tf == Kf && tr == Kr)) continue;
        if (IsOwn(At(tf, tr))) continue;
        const int target = MakeSquare(tf, tr);
        if (!(SquaresBetween(sq, target) & Occupied) && IsPathToKingEmpty(target)) Put(out, sq, target);
    }
}

template <bool White>
void TCheckingMoves<White>::QueenChecks(int f, int r, TMove*& out) const
{
    const int sq = MakeSquare(f, r);
    // The rays in file-major step order (south-west, west, north-west, south, north, south-east, east,
    // north-east), each walked from the queen outwards up to its first figure, an own figure not included.
    static constexpr int kDirections[8] = {5, 4, 3, 6, 2, 7, 0, 1};
    for (const int d : kDirections) {
        u64 seen = RayUpToFirst(sq, d, Occupied);
        if (const u64 met = seen & Occupied; met && IsOwn(B.Fields[NearestOnRay(met, d)])) seen &= ~met;
        for (u64 checks = seen & KingSees; checks;) {
            const int x = NearestOnRay(checks, d);
            Put(out, sq, x);
            checks &= ~(1ull << x);
        }
    }
}

template <bool White>
void TCheckingMoves<White>::KnightChecks(int f, int r, TMove*& out) const
{
    int t[2][2];
    const int n = KnightCheckingJumps(f, r, Kf, Kr, t);
    for (int i = 0; i < n; ++i)
        if (IsOnBoard(t[i][0], t[i][1]) && !IsOwn(At(t[i][0], t[i][1]))) Put(out, MakeSquare(f, r), MakeSquare(t[i][0], t[i][1]));
}

template <bool White>
u8 TCheckingMoves<White>::DiscoveredChecks(int f, int r, TMove* out) const
{
    const u8 code = At(f, r);
    const u8 type = FigureType(code);
    if (type == FT_QUEEN || !AreOnOneLine(f, r, Kf, Kr) || (f == Kf && r == Kr)) return 0;
    const bool straight = f == Kf || r == Kr;
    if (straight ? type == FT_ROOK : type == FT_BISHOP) return 0;
    const int sq = MakeSquare(f, r);
    if (!IsPathToKingEmpty(sq)) return 0;
    const int first = FirstOccupied(sq, RayTables.Direction[King][sq]);
    const u8 behind = first >= 0 ? B.Fields[first] : (u8)EMPTY;
    if (!(straight ? IsOwnLineSlider(behind) : IsOwnDiagonalSlider(behind))) return 0;
    switch (type) {
    case FT_KING:
        return White ? B.GenerateWhiteKingMovesLeavingBlackKingLine(f, r, out) : B.GenerateBlackKingMovesLeavingWhiteKingLine(f, r, out);
    case FT_PAWN: return White ? B.GenerateWhitePawnMoves(f, r, out) : B.GenerateBlackPawnMovesLeavingWhiteKingLine(f, r, out);
    case FT_ROOK: return White ? B.GenerateRookLineMoves(sq, out) : GenerateBlackRookMoves(B, sq, out);
    case FT_BISHOP: return White ? B.GenerateBishopDiagonalMoves(sq, out) : GenerateBlackBishopMoves(B, sq, out);
    case FT_KNIGHT: return White ? B.GenerateKnightMoves(f, r, out) : B.GenerateBlackKnightMoves(f, r, out);
    default: return 0;
    }
}

template <bool White>
u8 TCheckingMoves<White>::Generate(TMove* out) const
{
    TMove* const start = out;
    if (Kf < 0) return 0;
    for (u64 own = White ? WhiteFigureSquares(B.Fields) : BlackFigureSquares(B.Fields); own; own &= own - 1) {
        const int sq = std::countr_zero(own);
        const u8 code = B.Fields[sq];
        const int f = SquareFile(sq), r = SquareRank(sq);
        TMove* const direct = out;
        switch (FigureType(code)) {
        case FT_KING:
            if (sq == (White ? 4 : 60)) Castlings(out);
            break;
        case FT_PAWN: PawnChecks(f, r, out); break;
        case FT_BISHOP: BishopChecks(f, r, out); break;
        case FT_ROOK: RookChecks(f, r, out); break;
        case FT_QUEEN: QueenChecks(f, r, out); break;
        case FT_KNIGHT: KnightChecks(f, r, out); break;
        default: break;
        }
        const u8 n = DiscoveredChecks(f, r, out);
        if (!White) {
            out += n;
            continue;
        }
        // White drops the discovered checks that repeat a direct check of the same figure.
        TMove* keep = out;
        for (int i = 0; i < n; ++i) {
            bool repeated = false;
            for (TMove* d = direct; d != out; ++d)
                if (SameMove(*d, out[i])) {
                    repeated = true;
                    break;
                }
            if (!repeated) *keep++ = out[i];
        }
        out = keep;
    }
    return (u8)(out - start);
}

} // namespace

u8 TChessboard::GenerateWhiteMovesWithCastling(TMove* out) const { return TCheckingMoves<true>(*this).Generate(out); }

u8 TChessboard::GenerateBlackMovesWithCastling(TMove* out) const { return TCheckingMoves<false>(*this).Generate(out); }
