#include "search/boardtests/BlockedWhiteFigures.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardtests/PawnDomination.h"

namespace {

bool IsOn(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// A neighbour frees the figure when it holds no white figure (the white king too, unless it counts).
template <bool KingTakes>
bool IsFreeForWhiteFigure(const TChessboard& b, int square)
{
    const u8 code = b.Fields[square];
    return !IsWhiteFigure(code) || (!KingTakes && code == WKING);
}

template <bool KingTakes>
bool IsBlockedByOwnFigures(const TChessboard& b, int square)
{
    const u8 code = b.Fields[square];
    const int f = SquareFile(square), r = SquareRank(square);
    if (code == WKNIGHT) {
        for (int i = 0; i < KnightJumps.Count[square]; ++i)
            if (IsFreeForWhiteFigure<KingTakes>(b, square + KnightJumps.Offsets[square][i])) return false;
        return true;
    }
    if (code & FT_ROOK) {
        const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& s : steps)
            if (IsOn(f + s[0], r + s[1]) && IsFreeForWhiteFigure<KingTakes>(b, MakeSquare(f + s[0], r + s[1]))) return false;
    }
    if (code & FT_BISHOP) {
        const int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (const auto& s : steps) {
            const int x = f + s[0], y = r + s[1];
            if (!IsOn(x, y) || !IsFreeForWhiteFigure<KingTakes>(b, MakeSquare(x, y))) continue;
            // The figure would stand there unprotected next to the black king.
            if (IsEdgeSquare(x, y) && KingDistance(x, y, b.BlackKingFile, b.BlackKingRank) <= 1) {
                TChessboard lifted = b;
                lifted.Fields[square] = EMPTY;
                if (!lifted.IsFieldAttackedByWhiteByScan(x, y)) continue;
            }
            return false;
        }
    }
    return true;
}

} // namespace

bool IsWhiteFigureStuck(const TChessboard& b, int square)
{
    const u8 code = b.Fields[square];
    if (!IsWhiteFigure(code)) return false;
    const int f = SquareFile(square), r = SquareRank(square);
    const int steps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const bool slider = FigureType(code) == FT_ROOK || FigureType(code) == FT_BISHOP || FigureType(code) == FT_QUEEN;
    for (int i = 0; i < 8 && slider; ++i) {
        if (i < 4 ? !(code & FT_ROOK) : !(code & FT_BISHOP)) continue;
        const int dx = steps[i][0], dy = steps[i][1];
        const int x = f + dx, y = r + dy;
        if (!IsOn(x, y) || IsWhiteFigure(b.Fields[MakeSquare(x, y)])) continue;
        // The step reaches the edge on its own side (the figure stands one field from that edge): next to
        // the black king and uncovered once the figure is lifted, the figure would be taken there.
        const bool edgeAhead = (dx != 0 && (x == 0 || x == 7)) || (dy != 0 && (y == 0 || y == 7));
        if (edgeAhead && KingDistance(x, y, b.BlackKingFile, b.BlackKingRank) <= 1) {
            TChessboard lifted = b;
            lifted.Fields[square] = EMPTY;
            if (!lifted.IsFieldAttackedByWhiteByScan(x, y)) continue;
        }
        return false;
    }
    return true;
}

namespace {

bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// The black pawn on (file, rank) may take on `target` as far as a pin to its king goes.
bool BlackPawnMayTake(const TChessboard& b, int file, int rank, int target)
{
    return IsOn(file, rank) && b.Fields[MakeSquare(file, rank)] == BPAWN && !IsPinnedForCapture(b, false, MakeSquare(file, rank), target);
}

// A black pawn one rank up and one file aside (left first) may take on x.
bool IsHeldByBlackPawn(const TChessboard& b, int x)
{
    const int f = SquareFile(x), r = SquareRank(x);
    return BlackPawnMayTake(b, f - 1, r + 1, x) || BlackPawnMayTake(b, f + 1, r + 1, x);
}

bool IsFirmBlackPawnAt(const TChessboard& b, int file, int rank)
{
    return IsOn(file, rank) && b.Fields[MakeSquare(file, rank)] == BPAWN && IsBlackPawnFirm(b, file, rank);
}

enum class TRookWay { Closed, Open, Beyond };

// Steps 5 and 6 of the rook's walk on square x: open, or held for good (the walk goes on beyond x).
TRookWay RookSquareBeyondPawns(const TChessboard& b, int x)
{
    const int f = SquareFile(x), r = SquareRank(x);
    if (r >= 6 || b.BlackPawns == 0 || !IsHeldByBlackPawn(b, x)) return TRookWay::Open;
    const bool bothPawns = f > 0 && f < 7 && b.Fields[MakeSquare(f - 1, r + 1)] == BPAWN && b.Fields[MakeSquare(f + 1, r + 1)] == BPAWN;
    if (bothPawns || IsFirmBlackPawnAt(b, f - 1, r + 1) || IsFirmBlackPawnAt(b, f + 1, r + 1)) return TRookWay::Beyond;
    return TRookWay::Open;
}

TRookWay RookSquare(const TChessboard& b, int x)
{
    const u8 code = b.Fields[x];
    const int f = SquareFile(x), r = SquareRank(x);
    if (IsBlockedWhitePawn(b, x)) return TRookWay::Closed;
    if ((code == BBISHOP || code == BKNIGHT) && r < 6 && b.BlackPawns > 0 && IsHeldByBlackPawn(b, x)) return TRookWay::Closed;
    if (code == BPAWN) {
        if (r < 6 && b.BlackPawns > 0 && IsHeldByBlackPawn(b, x)) return TRookWay::Closed;
        u8 taker;
        const bool reachable = KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) >= 2 || IsFieldAttackedByWhite(b, f, r);
        if (!(reachable && !b.FindBlackAttackerOfFieldExceptKing(f, r, &taker))) {
            u8 list[16];
            if (ListWhiteFiguresAttackingFieldExceptKing(b, f, r, list) < 2) return TRookWay::Closed;
        }
    }
    return RookSquareBeyondPawns(b, x);
}

// An open square that holds the white king on the first rank behind a defended black pawn White cannot
// take counts as closed.
bool IsKingBehindDefendedPawn(const TChessboard& b, int x)
{
    if (b.Fields[x] != WKING || SquareRank(x) != 0) return false;
    const int pawn = x + 8;
    if (b.Fields[pawn] != BPAWN) return false;
    u8 taker;
    return b.IsFieldAttackedByBlackExceptKing(SquareFile(pawn), 1) && !b.FindWhiteAttackerOfFieldExceptKing(SquareFile(pawn), 1, &taker);
}

// A white pawn that the pin pre-filter sends on to the per-move test: on its king's file with the
// square ahead empty, or diagonally in front of its king with an enemy figure (or the edge) beyond.
bool IsPinExemptWhitePawn(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square), kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (f == kf) return r < 7 && b.Fields[square + 8] == EMPTY;
    if (r != kr + 1 || AbsInt(f - kf) != 1) return false;
    const int bf = f + (f - kf), br = r + 1;
    return !IsOn(bf, br) || IsBlackFigure(b.Fields[MakeSquare(bf, br)]);
}

bool WhitePawnMay(const TChessboard& b, int square, int target) { return !IsPinnedForCapture(b, true, square, target); }

bool CanWhitePawnPush(const TChessboard& b, int square)
{
    return SquareRank(square) < 7 && b.Fields[square + 8] == EMPTY && WhitePawnMay(b, square, square + 8);
}

bool CanWhitePawnTake(const TChessboard& b, int square, int side)
{
    const int f = SquareFile(square) + side, r = SquareRank(square) + 1;
    if (!IsOn(f, r)) return false;
    const int target = MakeSquare(f, r);
    return IsBlackFigure(b.Fields[target]) && WhitePawnMay(b, square, target);
}

// The white figure on `square`, on the line with unit step (sf, sr), can leave it.
bool CanWhiteFigureLeaveLine(const TChessboard& b, int square, int sf, int sr)
{
    const u8 code = b.Fields[square];
    if (code == WKING) return true;
    const int f = SquareFile(square), r = SquareRank(square);
    const bool exempt = code == WPAWN && IsPinExemptWhitePawn(b, square);
    if (!exempt && b.IsWhiteFigureFrozenByPin(f, r)) return false;
    if (code != WPAWN) return true;
    if (sr == 0) return CanWhitePawnPush(b, square) || CanWhitePawnTake(b, square, -1) || CanWhitePawnTake(b, square, 1);
    if (sf != 0) return CanWhitePawnPush(b, square) || CanWhitePawnTake(b, square, sr > 0 ? -sf : sf);
    return CanWhitePawnTake(b, square, -1) || CanWhitePawnTake(b, square, 1);
}

bool CanBlackFigureBeTaken(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (b.IsFieldAttackedByBlackExceptKing(f, r)) return false;
    u8 list[16];
    return !(KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) <= 1 && b.ListWhiteFiguresAttackingField(f, r, list) == 0);
}

bool IsWhiteKnightFreeToMove(const TChessboard& b, int file, int rank)
{
    return !AreOnOneLine(file, rank, b.WhiteKingFile, b.WhiteKingRank) || !b.IsPinnedToWhiteKing(file, rank);
}

} // namespace

bool IsBlockedWhitePawn(const TChessboard& b, int square)
{
    if (square < 0 || square > 63 || b.Fields[square] != WPAWN || SquareRank(square) >= 7) return false;
    const int f = SquareFile(square);
    if (!IsBlackFigure(b.Fields[square + 8])) return false;
    if (f > 0 && IsBlackFigure(b.Fields[square + 7])) return false;
    if (f < 7 && IsBlackFigure(b.Fields[square + 9])) return false;
    return true;
}

bool IsWhiteFigureBlockedByOwnFigures(const TChessboard& b, int square) { return IsBlockedByOwnFigures<false>(b, square); }

bool IsWhiteFigureBlockedByOwnFiguresOrKing(const TChessboard& b, int square) { return IsBlockedByOwnFigures<true>(b, square); }

bool IsWhiteBishopShutIn(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& s : steps) {
        const int x = f + s[0], y = r + s[1];
        if (!IsOn(x, y)) continue;
        const int n = MakeSquare(x, y);
        if (IsBlockedWhitePawn(b, n) || IsCorner(x, y)) continue;
        if (IsEdgeSquare(x, y)) {
            // The continuation turns away from the edge: the step across that edge is reversed.
            const int cf = (x == 0 || x == 7) ? -s[0] : s[0], cr = (y == 0 || y == 7) ? -s[1] : s[1];
            if (IsOn(x + cf, y + cr) && IsBlockedWhitePawn(b, MakeSquare(x + cf, y + cr))) continue;
        }
        return false;
    }
    return true;
}

bool IsWhiteRookShutIn(const TChessboard& b, int square)
{
    const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& s : steps) {
        int x = SquareFile(square), y = SquareRank(square);
        for (;;) {
            x += s[0];
            y += s[1];
            if (!IsOn(x, y)) break;  // the edge closes the direction
            const int sq = MakeSquare(x, y);
            const TRookWay way = RookSquare(b, sq);
            if (way == TRookWay::Closed) break;
            if (way == TRookWay::Beyond) continue;
            if (IsKingBehindDefendedPawn(b, sq)) break;
            return false;
        }
    }
    return true;
}

namespace {

// The walk both line tests share: at most one figure between the two squares, and that figure passes its
// test. A black figure passes when White can take it; a white one when it can leave the line (`whiteLeaves`)
// or, the other way round, when it is the king or cannot leave it.
bool IsLineHeldByOneFigure(const TChessboard& b, int fromFile, int fromRank, int toFile, int toRank, bool whiteLeaves)
{
    if (fromFile == toFile && fromRank == toRank) return true;
    const int sf = Sign(toFile - fromFile), sr = Sign(toRank - fromRank);
    bool met = false;
    for (int x = fromFile + sf, y = fromRank + sr; x != toFile || y != toRank; x += sf, y += sr) {
        const int sq = MakeSquare(x, y);
        const u8 code = b.Fields[sq];
        if (code == EMPTY) continue;
        if (met) return false;
        met = true;
        if (!IsWhiteFigure(code)) {
            if (!CanBlackFigureBeTaken(b, sq)) return false;
        } else if (whiteLeaves ? !CanWhiteFigureLeaveLine(b, sq, sf, sr) : code != WKING && CanWhiteFigureLeaveLine(b, sq, sf, sr)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CanLineBetweenFieldsBeCleared(const TChessboard& b, int fromFile, int fromRank, int toFile, int toRank)
{
    return IsLineHeldByOneFigure(b, fromFile, fromRank, toFile, toRank, true);
}

// The same figure tests as the clearing test, the white one the other way round: a white figure other than
// the king that could step off the line answers false, one that cannot stays where it is.
bool AreWhiteFiguresOnLineImmobile(const TChessboard& b, int fromFile, int fromRank, int toFile, int toRank)
{
    return IsLineHeldByOneFigure(b, fromFile, fromRank, toFile, toRank, false);
}

bool CanWhiteKnightMove(const TChessboard& b, int file, int rank)
{
    const int square = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[square]; ++i)
        if (!IsWhiteFigure(b.Fields[square + KnightJumps.Offsets[square][i]])) return IsWhiteKnightFreeToMove(b, file, rank);
    return false;
}

bool CanWhiteKnightMoveToField(const TChessboard& b, int file, int rank)
{
    if (b.WhiteKnights == 0) return false;
    const int square = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[square]; ++i) {
        const int from = square + KnightJumps.Offsets[square][i];
        if (b.Fields[from] == WKNIGHT && IsWhiteKnightFreeToMove(b, SquareFile(from), SquareRank(from))) return true;
    }
    return false;
}
