// Black's per-figure move generators, the check evasions and the legal-move test of one figure.
#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/CastlingRule.h"
#include "core/Chessboard.h"
#include "core/MoveWriter.h"

using namespace MoveWriter;

namespace {

// The targets of the steps from (file, rank) that land on the board, step by step: for a square off the
// board, which has no row in the tables below.
void PutStepsFromOffBoard(int file, int rank, const int (&steps)[8][2], const u8* fields, TMove*& out)
{
    for (const auto& s : steps) {
        const int x = file + s[0], y = rank + s[1];
        if (!IsOnBoard(x, y) || IsBlackFigure(fields[MakeSquare(x, y)])) continue;
        Put(out, MakeSquare(file, rank), MakeSquare(x, y));
    }
}

inline constexpr const TStepTargetsInOrder& KnightTargets = KnightTargetsInOrder;
inline constexpr const TStepTargetsInOrder& KingTargets = KingTargetsInOrder;

// The steps from `from` (on the board) to the first N targets of `squares` (N 0: the first `count`) that hold
// no black figure, in the table's order. Every target's move is written into the next slot, and the slot is
// kept only when the target is free or White's: no jump per target. The slots written are the kept moves' and
// at most one more, within the table's count.
template <int N>
inline TMove* PutStepsToNonBlackSquares(const u8* fields, int from, const u8* squares, int count, TMove* out)
{
#pragma GCC unroll 8
    for (int i = 0; i < (N > 0 ? N : count); ++i) {
        const int to = squares[i];
        out->From = (u8)from;
        out->To = (u8)to;
        out->Promotion = 0;
        out += IsBlackFigure(fields[to]) ? 0 : 1;
    }
    return out;
}

// The same for all targets of a step table, unrolled for the square's count of targets.
inline TMove* PutStepsToNonBlackSquares(const u8* fields, int from, const TStepTargetsInOrder& targets, TMove* out)
{
    const u8* squares = targets.Squares[from];
    switch (targets.Count[from]) {
    case 8: return PutStepsToNonBlackSquares<8>(fields, from, squares, 8, out);
    case 6: return PutStepsToNonBlackSquares<6>(fields, from, squares, 6, out);
    case 5: return PutStepsToNonBlackSquares<5>(fields, from, squares, 5, out);
    case 4: return PutStepsToNonBlackSquares<4>(fields, from, squares, 4, out);
    case 3: return PutStepsToNonBlackSquares<3>(fields, from, squares, 3, out);
    case 2: return PutStepsToNonBlackSquares<2>(fields, from, squares, 2, out);
    default: return PutStepsToNonBlackSquares<0>(fields, from, squares, targets.Count[from], out);
    }
}

constexpr TStep BishopRays[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr TStep RookRays[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// The RayTables directions of BishopRays and RookRays, in their order.
constexpr int BishopDirections[4] = {1, 3, 7, 5};
constexpr int RookDirections[4] = {2, 6, 0, 4};

template <const int (&Directions)[4]>
u8 GenerateSliderMoves(const TChessboard& b, int field, TMove* out)
{
    int n = 0;
    for (const int d : Directions) {
        const u8* ray = RaySquares.Squares[field][d];
        for (int i = 0, length = RaySquares.Length[field][d]; i < length; ++i) {
            const int to = ray[i];
            const u8 code = b.Fields[to];
            if (IsBlackFigure(code)) break;
            out[n].From = (u8)field;
            out[n].To = (u8)to;
            out[n].Promotion = 0;
            ++n;
            if (code != EMPTY) break;
        }
    }
    return (u8)n;
}

// The white pawn on `square` has just made its double step (the board's last move). Only on a board with a
// Parent: without one LastMove may be a stale record, and an en-passant capture the position does not allow
// would be offered.
bool JustDoubleStepped(const TChessboard& b, int square)
{
    return b.Parent && b.LastMove.To == square && b.LastMove.From == square - 16;
}

// Black pawn moves; `lineLeaving`: no push on the white king's file, and off its file and rank no
// capture (nor en passant) onto a square diagonal to the white king.
u8 GeneratePawnMoves(const TChessboard& b, int f, int r, TMove* out, bool lineLeaving)
{
    TMove* const start = out;
    const int sq = MakeSquare(f, r);
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const bool noPush = lineLeaving && f == kf;
    const bool dropDiagonalCaptures = lineLeaving && f != kf && r != kr;
    if (!noPush && b.Fields[sq - 8] == EMPTY) {
        if (r == 1) {
            PutPromotions(out, sq, sq - 8);
        } else {
            Put(out, sq, sq - 8);
            if (r == 6 && b.Fields[sq - 16] == EMPTY) Put(out, sq, sq - 16);
        }
    }
    for (int df : {-1, 1}) {
        const int tf = f + df;
        if (tf < 0 || tf > 7) continue;
        const int target = sq - 8 + df;
        if (dropDiagonalCaptures && AbsInt(tf - kf) == AbsInt(r - 1 - kr)) continue;
        if (IsWhiteFigure(b.Fields[target])) {
            if (r == 1) PutPromotions(out, sq, target);
            else Put(out, sq, target);
        }
        if (r == 3 && b.Fields[sq + df] == WPAWN && JustDoubleStepped(b, sq + df)) Put(out, sq, target);
    }
    return (u8)(out - start);
}

void PutBlackCastlings(const TChessboard& b, TMove*& out)
{
    if (b.BlackKingChecker >= 0) return;
    if (b.Fields[61] == EMPTY && b.Fields[62] == EMPTY && b.HasBlackCastlingRight(true) && !IsFieldAttackedByWhite(b, 5, 7) &&
        !IsFieldAttackedByWhite(b, 6, 7))
        Put(out, 60, 62);
    if (b.Fields[57] == EMPTY && b.Fields[58] == EMPTY && b.Fields[59] == EMPTY && b.HasBlackCastlingRight(false) &&
        !IsFieldAttackedByWhite(b, 3, 7) && !IsFieldAttackedByWhite(b, 2, 7))
        Put(out, 60, 58);
}

} // namespace

bool TChessboard::HasBlackCastlingRight(bool kingSide) const { return CastlingRule::HasRight(*this, false, kingSide); }

u8 TChessboard::GenerateBlackPawnMoves(int file, int rank, TMove* out) const
{
    return GeneratePawnMoves(*this, file, rank, out, false);
}

u8 TChessboard::GenerateBlackPawnMovesLeavingWhiteKingLine(int file, int rank, TMove* out) const
{
    return GeneratePawnMoves(*this, file, rank, out, true);
}

u8 TChessboard::GenerateBlackKnightMoves(int file, int rank, TMove* out) const
{
    TMove* const start = out;
    const int from = MakeSquare(file, rank);
    if (!IsOnBoard(file, rank)) {
        PutStepsFromOffBoard(file, rank, KnightSteps, Fields, out);
        return (u8)(out - start);
    }
    out = PutStepsToNonBlackSquares(Fields, from, KnightTargets, out);
    return (u8)(out - start);
}

u8 TChessboard::GenerateBlackKingMoves(int file, int rank, TMove* out) const
{
    const int from = MakeSquare(file, rank);
    TMove* end = out;
    if (!IsOnBoard(file, rank)) PutStepsFromOffBoard(file, rank, KingSteps, Fields, end);
    else end = PutStepsToNonBlackSquares(Fields, from, KingTargets, out);
    if (from == 60) PutBlackCastlings(*this, end);
    return (u8)(end - out);
}

u8 TChessboard::GenerateBlackKingMovesLeavingWhiteKingLine(int file, int rank, TMove* out) const
{
    TMove* const start = out;
    const int from = MakeSquare(file, rank);
    const int sf = Sign(WhiteKingFile - file), sr = Sign(WhiteKingRank - rank);
    for (const auto& s : KingSteps) {
        if ((s[0] == sf && s[1] == sr) || (s[0] == -sf && s[1] == -sr)) continue;
        const int x = file + s[0], y = rank + s[1];
        if (!IsOnBoard(x, y) || IsBlackFigure(Fields[MakeSquare(x, y)])) continue;
        Put(out, from, MakeSquare(x, y));
    }
    // From e8 only a line along the eighth rank can be uncovered: castling takes the king off it
    // when the white king stands on that rank with nothing between, and the rook then checks.
    if (from == 60 && WhiteKingRank == 7 && IsLineBetweenEmpty(Fields, 4, 7, WhiteKingFile, 7)) PutBlackCastlings(*this, out);
    return (u8)(out - start);
}

u8 TChessboard::GenerateBlackCheckEvasions(TMove* out) const
{
    TMove* const start = out;
    out += GenerateBlackKingMoves(BlackKingFile, BlackKingRank, out);
    if (BlackKingChecker == DoubleCheck || BlackKingChecker < 0) return (u8)(out - start);
    const int checker = BlackKingChecker;
    const int cf = SquareFile(checker), cr = SquareRank(checker);

    u8 pairs[64];
    u8 count = 0;
    LocateBlackAttackersOfField(cf, cr, pairs, &count);
    for (int i = 0; i < count; ++i) {
        const int from = MakeSquare(pairs[2 * i], pairs[2 * i + 1]);
        if (FigureType(Fields[from]) == FT_PAWN) PutPawnMove(out, from, checker);
        else Put(out, from, checker);
    }

    const int kf = BlackKingFile, kr = BlackKingRank;
    const int df = cf - kf, dr = cr - kr;
    const bool straightFar = (df == 0 || dr == 0) && (AbsInt(df) >= 2 || AbsInt(dr) >= 2);
    const bool diagonal = df != 0 && AbsInt(df) == AbsInt(dr);
    if (straightFar || diagonal) {
        const int sf = Sign(df), sr = Sign(dr);
        // Every square between asks the same board: its sets are read once for the whole line.
        const AttackScan::TBlackReachSets sets = AttackScan::BlackReachSetsOf(*this);
        for (int x = kf + sf, y = kr + sr; x != cf || y != cr; x += sf, y += sr) {
            u8 reach[64];
            const u8 n = AttackScan::ListBlackFiguresReachingFieldWithSets(*this, x, y, sets, reach);
            const int to = MakeSquare(x, y);
            for (int i = 0; i < n; ++i) {
                const int from = MakeSquare(reach[2 * i], reach[2 * i + 1]);
                if (FigureType(Fields[from]) == FT_PAWN) PutPawnMove(out, from, to);
                else Put(out, from, to);
            }
        }
    }

    if (cr == 3 && Fields[checker] == WPAWN && JustDoubleStepped(*this, checker)) {
        if (cf > 0 && IsBlackFigure(Fields[checker - 1]) && FigureType(Fields[checker - 1]) == FT_PAWN) Put(out, checker - 1, checker - 8);
        if (cf < 7 && IsBlackFigure(Fields[checker + 1]) && FigureType(Fields[checker + 1]) == FT_PAWN) Put(out, checker + 1, checker - 8);
    }
    return (u8)(out - start);
}

namespace {

// A pawn move of Black cannot break a pin: no line with the king, an edge square beyond which no
// pinner can stand, or a move that stays on the line through the king.
bool IsPawnMoveFreeOfPin(const TChessboard& b, int f, int r, int tf, int tr)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!AreOnOneLine(f, r, kf, kr)) return true;
    if (IsEdgeSquare(f, r)) {
        const bool kingOnEdge = b.BlackKingEdgeDistance() == 0;
        const bool sharesEdgeFile = (f == 0 || f == 7) && kf == f;
        const bool sharesEdgeRank = (r == 0 || r == 7) && kr == r;
        if (!kingOnEdge || (!sharesEdgeFile && !sharesEdgeRank)) return true;
    }
    if ((f - tf) * (r - kr) == (r - tr) * (f - kf)) return true;
    return !b.IsPinnedToBlackKing(f, r);
}

} // namespace

bool TChessboard::CanBlackPieceMove(int file, int rank) const
{
    const int sq = MakeSquare(file, rank);
    const u8 code = Fields[sq];
    if (!IsBlackFigure(code)) return false;
    switch (FigureType(code)) {
    case FT_KING: return BlackKingHasFlightSquare(*this, BlackKingFile, BlackKingRank);
    case FT_BISHOP: return CanBlackBishopMove(*this, file, rank);
    case FT_ROOK: return CanBlackRookMove(*this, file, rank);
    case FT_QUEEN: return CanBlackRookMove(*this, file, rank) || CanBlackBishopMove(*this, file, rank);
    case FT_KNIGHT: return CanBlackKnightMove(*this, file, rank);
    case FT_PAWN: break;
    default: return false;
    }
    if (rank == 0) return false;
    if (Fields[sq - 8] == EMPTY && IsPawnMoveFreeOfPin(*this, file, rank, file, rank - 1)) return true;
    for (int df : {-1, 1}) {
        const int tf = file + df;
        if (tf < 0 || tf > 7) continue;
        if (IsWhiteFigure(Fields[sq - 8 + df]) && IsPawnMoveFreeOfPin(*this, file, rank, tf, rank - 1)) return true;
    }
    if (rank == 3) {
        for (int df : {-1, 1}) {
            const int tf = file + df;
            if (tf < 0 || tf > 7 || Fields[sq + df] != WPAWN || !JustDoubleStepped(*this, sq + df)) continue;
            const TMove ep{(u8)sq, (u8)(sq - 8 + df), 0, 0};
            if (IsPawnMoveFreeOfPin(*this, file, rank, tf, rank - 1) && !DoesBlackEnPassantExposeKing(*this, ep)) return true;
        }
    }
    return false;
}

u8 GenerateBlackBishopMoves(const TChessboard& board, int field, TMove* out)
{
    return GenerateSliderMoves<BishopDirections>(board, field, out);
}

u8 GenerateBlackRookMoves(const TChessboard& board, int field, TMove* out)
{
    return GenerateSliderMoves<RookDirections>(board, field, out);
}

namespace {

// The men whose moves are written in this file's own loops: pawns and sliders. Out of line, so that the king's
// and the knight's lists, handed on at once, do not pay for the registers those loops take.
[[gnu::noinline]] u8 GenerateBlackPawnOrSliderMoves(const TChessboard& board, int field, u8 code, TMove* out)
{
    switch (FigureType(code)) {
    // A pawn's moves are those of the plain black pawn code (0x82); a pawn byte with a further mark bit set
    // (0xA2) gets none.
    case FT_PAWN: return code == BPAWN ? board.GenerateBlackPawnMoves(SquareFile(field), SquareRank(field), out) : 0;
    case FT_BISHOP: return GenerateBlackBishopMoves(board, field, out);
    case FT_ROOK: return GenerateBlackRookMoves(board, field, out);
    case FT_QUEEN: {
        const u8 n = GenerateBlackRookMoves(board, field, out);
        return (u8)(n + GenerateBlackBishopMoves(board, field, out + n));
    }
    default: return 0;
    }
}

} // namespace

u8 GenerateBlackFigureMoves(const TChessboard& board, int field, TMove* out)
{
    const int file = SquareFile(field), rank = SquareRank(field);
    const u8 code = board.Fields[field];
    if (!IsBlackFigure(code)) return 0;
    switch (FigureType(code)) {
    case FT_KING: return board.GenerateBlackKingMoves(file, rank, out);
    case FT_KNIGHT: return board.GenerateBlackKnightMoves(file, rank, out);
    case FT_PAWN:
    case FT_BISHOP:
    case FT_ROOK:
    case FT_QUEEN: return GenerateBlackPawnOrSliderMoves(board, field, code, out);
    default: return 0;
    }
}

bool CanBlackBishopMove(const TChessboard& board, int file, int rank)
{
    const int from = MakeSquare(file, rank);
    for (const TStep& s : BishopRays) {
        // Every square along one ray keeps or leaves a pin line alike: the first decides.
        if (!IsOnBoard(file + s.File, rank + s.Rank)) continue;
        const int to = MakeSquare(file + s.File, rank + s.Rank);
        if (!IsBlackFigure(board.Fields[to]) && !AttackScan::MoveBreaksPin<false>(board, from, to)) return true;
    }
    return false;
}

bool CanBlackRookMove(const TChessboard& board, int file, int rank)
{
    const int from = MakeSquare(file, rank);
    for (const TStep& s : RookRays) {
        if (!IsOnBoard(file + s.File, rank + s.Rank)) continue;
        const int to = MakeSquare(file + s.File, rank + s.Rank);
        if (!IsBlackFigure(board.Fields[to]) && !AttackScan::MoveBreaksPin<false>(board, from, to)) return true;
    }
    return false;
}

bool CanBlackKnightMove(const TChessboard& board, int file, int rank)
{
    const int from = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[from]; ++i) {
        const int to = from + KnightJumps.Offsets[from][i];
        if (!IsBlackFigure(board.Fields[to])) return !AttackScan::MoveBreaksPin<false>(board, from, to);
    }
    return false;
}
