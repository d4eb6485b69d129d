// White's per-figure move generators and the check evasions.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/MoveWriter.h"
#include "core/PlyStack.h"

using namespace MoveWriter;

namespace {

// The black pawn on `square` has just made its double step (the board's last move).
bool JustDoubleStepped(const TChessboard& b, int square)
{
    return b.Parent && b.LastMove.To == square && b.LastMove.From == square + 16;
}

// Pawn moves shared by the plain and the line-leaving generator. `lineLeaving`: no push on the
// black king's file; off its file and rank no capture onto a square diagonal to the king.
u8 GeneratePawnMoves(const TChessboard& b, int f, int r, TMove* out, bool lineLeaving)
{
    TMove* const start = out;
    const int sq = MakeSquare(f, r);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool noPush = lineLeaving && f == kf;
    const bool dropDiagonalCaptures = lineLeaving && f != kf && r != kr;
    if (!noPush && b.Fields[sq + 8] == EMPTY) {
        if (r == 6) {
            PutPromotions(out, sq, sq + 8);
        } else {
            Put(out, sq, sq + 8);
            if (r == 1 && b.Fields[sq + 16] == EMPTY) Put(out, sq, sq + 16);
        }
    }
    for (int df : {-1, 1}) {
        const int tf = f + df;
        if (tf < 0 || tf > 7) continue;
        const int target = sq + 8 + df;
        if (dropDiagonalCaptures && AbsInt(tf - kf) == AbsInt(r + 1 - kr)) continue;
        if (IsBlackFigure(b.Fields[target])) {
            if (r == 6) PutPromotions(out, sq, target);
            else Put(out, sq, target);
        }
        if (r == 4 && IsBlackPawnCode(b.Fields[sq + df]) && JustDoubleStepped(b, sq + df)) Put(out, sq, target);
    }
    return (u8)(out - start);
}

} // namespace

u8 TChessboard::GenerateWhitePawnMovesSimple(int file, int rank, TMove* out) const
{
    if (WhiteKingChecker >= 0) return GenerateWhitePawnCheckEvasions(file, rank, out);
    return GeneratePawnMoves(*this, file, rank, out, false);
}

u8 TChessboard::GenerateWhitePawnMoves(int file, int rank, TMove* out) const
{
    if (WhiteKingChecker >= 0) return GenerateWhitePawnCheckEvasions(file, rank, out);
    return GeneratePawnMoves(*this, file, rank, out, true);
}

u8 TChessboard::GenerateRookLineMoves(int square, TMove* out) const
{
    TMove* const start = out;
    static constexpr int kDirections[4] = {2, 6, 0, 4};  // the rays {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}
    for (const int d : kDirections) {
        const u8* ray = RaySquares.Squares[square][d];
        for (int i = 0, n = RaySquares.Length[square][d]; i < n; ++i) {
            const u8 code = Fields[ray[i]];
            if (code == EMPTY) {
                Put(out, square, ray[i]);
                continue;
            }
            if (!IsWhiteFigure(code)) Put(out, square, ray[i]);
            break;
        }
    }
    return (u8)(out - start);
}

u8 TChessboard::GenerateBishopDiagonalMoves(int square, TMove* out) const
{
    TMove* const start = out;
    static constexpr int kDirections[4] = {1, 3, 7, 5};  // the rays {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}
    for (const int d : kDirections) {
        const u8* ray = RaySquares.Squares[square][d];
        for (int i = 0, n = RaySquares.Length[square][d]; i < n; ++i) {
            const u8 code = Fields[ray[i]];
            if (code == EMPTY) {
                Put(out, square, ray[i]);
                continue;
            }
            if (IsBlackFigure(code)) Put(out, square, ray[i]);
            break;
        }
    }
    return (u8)(out - start);
}

u8 TChessboard::GenerateKnightMoves(int file, int rank, TMove* out) const
{
    TMove* const start = out;
    const int from = MakeSquare(file, rank);
    if (IsOnBoard(file, rank)) {
        for (int i = 0; i < KnightTargetsInOrder.Count[from]; ++i) {
            const int to = KnightTargetsInOrder.Squares[from][i];
            if (!IsWhiteFigure(Fields[to])) Put(out, from, to);
        }
        return (u8)(out - start);
    }
    for (const auto& s : KnightSteps) {
        const int x = file + s[0], y = rank + s[1];
        if (!IsOnBoard(x, y) || IsWhiteFigure(Fields[MakeSquare(x, y)])) continue;
        Put(out, from, MakeSquare(x, y));
    }
    return (u8)(out - start);
}

u8 TChessboard::GenerateWhiteFigureMoves(int square, TMove* out) const
{
    const int f = SquareFile(square), r = SquareRank(square);
    // The king's list is handed on before the switch, whose inlined loops take registers that the king's call
    // would save and restore for nothing.
    if (Fields[square] == WKING) return GenerateWhiteKingMoves(f, r, out);
    switch (Fields[square]) {
    case WPAWN: return GenerateWhitePawnMovesSimple(f, r, out);
    case WBISHOP: return GenerateBishopDiagonalMoves(square, out);
    case WROOK: return GenerateRookLineMoves(square, out);
    case WQUEEN: {
        const u8 n = GenerateRookLineMoves(square, out);
        return (u8)(n + GenerateBishopDiagonalMoves(square, out + n));
    }
    case WKNIGHT: return GenerateKnightMoves(f, r, out);
    default: return 0;
    }
}

namespace {

// The last target of the slider on `square` along the ray `direction` as the ray generators list it: the
// square before the first figure, or that figure's own square when the generator takes it (`takesAny`: the
// rook's rule, any figure that is not white; else the bishop's, a black figure). -1 when the ray has none.
int LastRayTarget(const TChessboard& b, int square, int direction, u64 occupied, bool takesAny)
{
    const u8* ray = RaySquares.Squares[square][direction];
    const int length = RaySquares.Length[square][direction];
    if (length == 0) return -1;
    const u64 line = RayTables.Ray[square][direction];
    const u64 met = line & occupied;
    if (!met) return ray[length - 1];
    const int first = NearestOnRay(met, direction);
    const u8 code = b.Fields[first];
    if (takesAny ? !IsWhiteFigure(code) : IsBlackFigure(code)) return first;
    // The first figure's index on the ray is the number of squares up to it, less one.
    const int index = CountSquares(line & ~RayTables.Ray[first][direction]) - 1;
    return index > 0 ? ray[index - 1] : -1;
}

// The last target over the rays of `directions`, in the generator's order: the last ray that has one.
template <size_t N>
int LastSliderTarget(const TChessboard& b, int square, const int (&directions)[N], u64 occupied, bool takesAny)
{
    for (size_t i = N; i-- > 0;)
        if (const int to = LastRayTarget(b, square, directions[i], occupied, takesAny); to >= 0) return to;
    return -1;
}

// The last on-board step target of the king or knight table that holds no white figure, or -1.
int LastStepTarget(const TChessboard& b, const TStepTargetsInOrder& targets, int square)
{
    for (int i = targets.Count[square]; i-- > 0;)
        if (!IsWhiteFigure(b.Fields[targets.Squares[square][i]])) return targets.Squares[square][i];
    return -1;
}

} // namespace

bool FindLastWhiteFigureMove(const TChessboard& b, int square, u64 occupied, TMove& last)
{
    static constexpr int kRookDirections[4] = {2, 6, 0, 4};    // GenerateRookLineMoves' order
    static constexpr int kBishopDirections[4] = {1, 3, 7, 5};  // GenerateBishopDiagonalMoves' order
    const u8 code = b.Fields[square];
    if (code == WPAWN || (code == WKING && square == 4)) {
        // A pawn's list has rules of its own, and from e1 the castlings follow the king's steps: both lists
        // come from the generator.
        TMove moves[MaxMovesOfOneFigure];
        const u8 n = b.GenerateWhiteFigureMoves(square, moves);
        if (n == 0) return false;
        last = TMove{moves[n - 1].From, moves[n - 1].To, moves[n - 1].Promotion, 0};
        return true;
    }
    int to = -1;
    switch (code) {
    case WKING: to = LastStepTarget(b, KingTargetsInOrder, square); break;
    case WKNIGHT: to = LastStepTarget(b, KnightTargetsInOrder, square); break;
    case WROOK: to = LastSliderTarget(b, square, kRookDirections, occupied, true); break;
    case WBISHOP: to = LastSliderTarget(b, square, kBishopDirections, occupied, false); break;
    case WQUEEN: {
        // The queen lists her rook lines first, so her last move is on a diagonal where she has one.
        to = LastSliderTarget(b, square, kBishopDirections, occupied, false);
        if (to < 0) to = LastSliderTarget(b, square, kRookDirections, occupied, true);
        break;
    }
    default: return false;
    }
    if (to < 0) return false;
    last = TMove{(u8)square, (u8)to, 0, 0};
    return true;
}

u8 TChessboard::GenerateWhiteCheckEvasions(TMove* out) const
{
    TMove* const start = out;
    out += GenerateWhiteKingMoves(WhiteKingFile, WhiteKingRank, out);
    if (WhiteKingChecker == DoubleCheck || WhiteKingChecker < 0) return (u8)(out - start);
    const int checker = WhiteKingChecker;
    const int cf = SquareFile(checker), cr = SquareRank(checker);

    // Captures of the checking figure (pins are left to the move maker).
    u8 pairs[64];
    u8 count = 0;
    LocateWhiteAttackersOfField(cf, cr, pairs, &count);
    for (int i = 0; i < count; ++i) {
        const int from = MakeSquare(pairs[2 * i], pairs[2 * i + 1]);
        if (Fields[from] == WPAWN) PutPawnMove(out, from, checker);
        else Put(out, from, checker);
    }

    // Interpositions on the line between king and a sliding checker, from the king outwards.
    const int kf = WhiteKingFile, kr = WhiteKingRank;
    const int df = cf - kf, dr = cr - kr;
    const bool straightFar = (df == 0 || dr == 0) && (AbsInt(df) >= 2 || AbsInt(dr) >= 2);
    const bool diagonal = df != 0 && AbsInt(df) == AbsInt(dr);
    if (straightFar || diagonal) {
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int x = kf + sf, y = kr + sr; x != cf || y != cr; x += sf, y += sr) {
            u8 reach[64];
            const u8 n = ListWhiteFiguresReachingField(x, y, reach);
            const int to = MakeSquare(x, y);
            for (int i = 0; i < n; ++i) {
                const int from = MakeSquare(reach[2 * i], reach[2 * i + 1]);
                if (Fields[from] == WPAWN) PutPawnMove(out, from, to);
                else Put(out, from, to);
            }
        }
    }

    // En passant of a checking pawn that has just made its double step. A board without a Parent (a position
    // set up or read from a file) has no move before it: its LastMove may be a stale record, and read as a
    // double step it would offer an en-passant capture the position does not allow. The pawn generators ask
    // the same.
    if (cr == 4 && IsBlackPawnCode(Fields[checker]) && Parent && LastMove.To == checker && LastMove.From == checker + 16) {
        if (cf > 0 && Fields[checker - 1] == WPAWN) Put(out, checker - 1, checker + 8);
        if (cf < 7 && Fields[checker + 1] == WPAWN) Put(out, checker + 1, checker + 8);
    }
    return (u8)(out - start);
}
