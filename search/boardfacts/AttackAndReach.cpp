// White's x-ray attacks (from the tracked figure squares where possible), single-figure reach,
// pawn captures with pins, safe captures and small line queries.
#include "search/boardfacts/AttackAndReach.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"

using namespace AttackScan;

u64 WhiteXRayAttackedSquares(const TChessboard& board) { return WhiteXRayAttackedSquaresAmong(board, ~0ull); }

u64 WhiteXRayAttackedSquaresAmong(const TChessboard& board, u64 targets, u64 lifted)
{
    const u64 pawns = SquaresWithCode(board.Fields, WPAWN);
    const u64 base = WhiteKingPawnKnightAttacks(board, pawns) & targets;
    // What the king, pawns and knights cover needs no ray: a ray that meets none of the other targets adds
    // nothing to the answer and is not walked.
    const u64 open = targets & ~base;
    // No slider by the counters: the tracked visit and the scan both add nothing to the king, pawns and knights.
    if (!open || (board.WhiteQueens | board.WhiteRooks | board.WhiteBishops) == 0) return base;
    // The lifted squares hold no white figure: taking them off the occupied set is all their lifting does.
    const u64 occupied = OccupiedSquares(board.Fields) & ~lifted;
    const u64 white = WhiteFigureSquares(board.Fields);
    const u64 seeThrough = white & ~pawns;
    u64 attacked = base;
    // A tracked slider sees through one white figure other than a pawn: up to the first figure on the ray,
    // and when that is such a figure, on up to the next one.
    const int tracked = VisitTrackedSliders(board, [&](int sq) {
        const u8 code = board.Fields[sq];
        for (int d = 0; d < 8; ++d) {
            if (!(code & (IsDiagonalDirection(d) ? FT_BISHOP : FT_ROOK))) continue;
            const u64 ray = RayTables.Ray[sq][d];
            if (!(ray & open)) continue;
            const u64 met = ray & occupied;
            if (!met) {
                attacked |= ray;
                continue;
            }
            const int first = NearestOnRay(met, d);
            attacked |= (seeThrough >> first & 1) ? RayUpToFirst(sq, d, met & ~(1ull << first)) : ray ^ RayTables.Ray[first][d];
        }
        return false;
    });
    if (tracked >= 0) return attacked & targets;
    attacked = base;
    const bool diagonals = board.WhiteBishops + board.WhiteQueens != 0, lines = board.WhiteRooks + board.WhiteQueens != 0;
    if (!diagonals && !lines) return attacked;
    // Looking from the square outward the walk passes any number of white figures other than pawns, so a
    // slider sees up to the first figure that is not one of those.
    const u64 stops = occupied & ~seeThrough;
    for (u64 w = white; w; w &= w - 1) {
        const int sq = std::countr_zero(w);
        const u8 code = board.Fields[sq];
        if (diagonals && IsWhiteDiagonalSlider(code))
            for (int d = 1; d < 8; d += 2)
                if (RayTables.Ray[sq][d] & open) attacked |= RayUpToFirst(sq, d, stops);
        if (lines && IsWhiteLineSlider(code))
            for (int d = 0; d < 8; d += 2)
                if (RayTables.Ray[sq][d] & open) attacked |= RayUpToFirst(sq, d, stops);
    }
    return attacked & targets;
}

bool IsFieldAttackedByWhiteWithFieldEmptied(const TChessboard& board, int file, int rank, int emptiedField)
{
    TChessboard copy = board;
    copy.Fields[emptiedField] = EMPTY;
    return copy.IsFieldAttackedByWhiteByScan(file, rank);
}

bool CanFigureReachField(const TChessboard& board, int target, int source)
{
    const u8 code = board.Fields[source];
    const int sf = SquareFile(source), sr = SquareRank(source), tf = SquareFile(target), tr = SquareRank(target);
    const int adf = AbsInt(sf - tf), adr = AbsInt(sr - tr);
    // The source square itself is reached by the figures whose rule allows a distance of 0: the king (at most
    // 1) and the sliders (no square between); a knight's or pawn's move never ends where it began.
    if (code == EMPTY) return false;
    const bool diagonalFree = adf == adr && IsPathEmpty(board, sf, sr, tf, tr);
    const bool straightFree = (adf == 0 || adr == 0) && IsPathEmpty(board, sf, sr, tf, tr);
    switch (FigureType(code)) {
    case FT_KING: return adf <= 1 && adr <= 1;
    case FT_PAWN: return adf == 1 && tr - sr == (IsWhiteFigure(code) ? 1 : -1);
    case FT_BISHOP: return diagonalFree;
    case FT_ROOK: return straightFree;
    case FT_QUEEN: return straightFree || diagonalFree;
    case FT_KNIGHT: return adf * adr == 2;
    default: return false;
    }
}

bool CanFigureReachFieldWithFieldEmptied(const TChessboard& board, int target, int source, int emptiedField)
{
    TChessboard copy = board;
    copy.Fields[emptiedField] = EMPTY;
    return CanFigureReachField(copy, target, source);
}

bool IsFieldAttackedByFreeWhitePawn(const TChessboard& board, int file, int rank)
{
    if (rank < 2 || board.WhitePawns == 0) return false;
    const int target = MakeSquare(file, rank);
    for (int df : {-1, 1}) {
        if (!IsOnBoard(file + df, rank - 1)) continue;
        const int pawn = MakeSquare(file + df, rank - 1);
        if (board.Fields[pawn] == WPAWN && !MoveBreaksPin<true>(board, pawn, target)) return true;
    }
    return false;
}

bool CanWhiteCaptureOnField(const TChessboard& board, int file, int rank)
{
    if (board.WhiteKingFile >= 0 && KingDistance(board.WhiteKingFile, board.WhiteKingRank, file, rank) <= 1) {
        TChessboard copy = board;
        copy.Fields[board.WhiteKingSquare()] = EMPTY;
        if (!copy.IsFieldAttackedByBlack(file, rank)) return true;
    }
    u8 attacker;
    return board.FindWhiteAttackerOfFieldExceptKing(file, rank, &attacker);
}

bool CanWhiteSafelyMoveToField(const TChessboard& board, int file, int rank)
{
    const bool kingNear = board.WhiteKingFile >= 0 && KingDistance(board.WhiteKingFile, board.WhiteKingRank, file, rank) <= 1;
    if (kingNear && !board.IsFieldAttackedByBlack(file, rank)) return true;
    u8 list[17];
    int count = ListWhiteFiguresAttackingFieldExceptKing(board, file, rank, list);
    if (kingNear) {
        TChessboard copy = board;
        copy.Fields[board.WhiteKingSquare()] = EMPTY;
        if (!copy.IsFieldAttackedByBlack(file, rank)) list[count++] = board.WhiteKingSquare();
    }
    if (count == 0) return false;
    u8 taker;
    const bool blackTakes = count == 1 ? board.FindBlackAttackerOfFieldWithoutFigure(file, rank, &taker, list[0] & 63)
                                       : board.FindBlackAttackerOfFieldExceptKing(file, rank, &taker);
    if (blackTakes) return false;
    if (board.BlackKingFile < 0 || KingDistance(board.BlackKingFile, board.BlackKingRank, file, rank) != 1) return true;
    // Next to the black king the square is safe only when, for some mover, another white figure
    // still guards it once the mover stands there (the white king cannot stand next to the black one).
    const int target = MakeSquare(file, rank);
    for (int i = 0; i < count; ++i) {
        const int mover = list[i] & 63;
        if (mover == board.WhiteKingSquare()) continue;
        TChessboard copy = board;
        LiftFigure(copy, mover);
        copy.Fields[target] = board.Fields[mover];
        if (copy.IsFieldAttackedByWhiteByScan(file, rank)) return true;
    }
    return false;
}

bool IsFieldBetweenBlackKingAndWhiteSlider(const TChessboard& board, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    if (kf < 0 || (f == kf && r == kr) || !AreOnOneLine(f, r, kf, kr)) return false;
    if (!IsPathEmpty(board, f, r, kf, kr)) return false;
    const int sf = Sign(f - kf), sr = Sign(r - kr);
    const u8 beyond = FirstFigureAlong(board, f, r, sf, sr);
    return (sf == 0 || sr == 0) ? IsWhiteLineSlider(beyond) : IsWhiteDiagonalSlider(beyond);
}

u8 FindFirstBlackFigureOnLongDiagonal(const TChessboard& board, int field)
{
    const bool mainDiagonal = SquareFile(field) == SquareRank(field);
    for (int i = 0; i < 8; ++i) {
        const int sq = mainDiagonal ? 9 * i : 7 * (i + 1);
        if (IsBlackFigure(board.Fields[sq])) return (u8)sq;
    }
    return NoSquare;
}

bool IsWhitePawnNextToBlackKing(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsOnBoard(board.BlackKingFile + df, board.BlackKingRank + dr) &&
                board.Fields[MakeSquare(board.BlackKingFile + df, board.BlackKingRank + dr)] == WPAWN)
                return true;
    return false;
}

bool CanBlackCoverField(const TChessboard& board, int file, int rank)
{
    if (board.BlackKingFile >= 0 && KingDistance(board.BlackKingFile, board.BlackKingRank, file, rank) <= 1) {
        // The king must be lifted: a square behind it on a white line stays attacked once it moves there.
        TChessboard copy = board;
        copy.Fields[board.BlackKingSquare()] = EMPTY;
        if (!IsFieldAttackedByWhite(copy, file, rank)) return true;
    }
    u8 attacker;
    return board.FindBlackAttackerOfFieldExceptKing(file, rank, &attacker);
}

namespace {

// The first figure met from (f, r) stepping (df, dr), or EMPTY at the edge.
u8 FirstFigureOnRay(const TChessboard& board, int f, int r, int df, int dr)
{
    for (f += df, r += dr; IsOnBoard(f, r); f += df, r += dr)
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return board.Fields[MakeSquare(f, r)];
    return EMPTY;
}

} // namespace

bool IsFieldAttackedByWhiteExceptKing(const TChessboard& board, u8 file, u8 rank)
{
    if (file > 7 || rank > 7) return false;
    const int s = MakeSquare(file, rank);
    if (rank >= 2 && ((file > 0 && board.Fields[s - 9] == WPAWN) || (file < 7 && board.Fields[s - 7] == WPAWN))) return true;
    if (board.WhiteKnights) {
        static constexpr int jumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& j : jumps)
            if (IsOnBoard(file + j[0], rank + j[1]) && board.Fields[MakeSquare(file + j[0], rank + j[1])] == WKNIGHT) return true;
    }
    if (board.WhiteBishops || board.WhiteQueens) {
        static constexpr int diagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (const auto& d : diagonals)
            if (IsWhiteDiagonalSlider(FirstFigureOnRay(board, file, rank, d[0], d[1]))) return true;
    }
    if (board.WhiteRooks || board.WhiteQueens) {
        static constexpr int lines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& d : lines)
            if (IsWhiteLineSlider(FirstFigureOnRay(board, file, rank, d[0], d[1]))) return true;
    }
    return false;
}
