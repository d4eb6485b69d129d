// The x-ray attack test square by square, as the search once asked it: the reference the attack sets of
// search/boardfacts/AttackAndReach.h are checked against.
#pragma once
#include <bit>

#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"

namespace xray_reference {

using namespace AttackScan;

// Walks a ray looking through white figures other than pawns.
inline bool XRaySees(const TChessboard& b, u64 occupied, int square, int direction)
{
    for (u64 met = occupied & RayTables.Ray[square][direction]; met != 0;) {
        const int sq = NearestOnRay(met, direction);
        const u8 code = b.Fields[sq];
        if (IsDiagonalDirection(direction) ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code)) return true;
        if (!IsWhiteFigure(code) || code == WPAWN) return false;
        met &= ~(1ull << sq);
    }
    return false;
}

// A tracked slider sees the target with at most one white non-pawn figure between (`occupied` the
// board's OccupiedSquares, read when first needed).
inline bool TrackedSliderXRays(const TChessboard& b, int square, int target, u64& occupied)
{
    const int d = RayTables.Direction[square][target];
    if (d == 255 || !(b.Fields[square] & (IsDiagonalDirection(d) ? FT_BISHOP : FT_ROOK))) return false;
    if (!occupied) occupied = OccupiedSquares(b.Fields);
    const u64 between = SquaresBetween(square, target) & occupied;
    if (between == 0) return true;
    if (between & (between - 1)) return false;
    const u8 code = b.Fields[std::countr_zero(between)];
    return IsWhiteFigure(code) && code != WPAWN;
}

} // namespace xray_reference

// As IsFieldAttackedByWhite, with white sliders looking through white figures other than pawns.
inline bool IsFieldXRayAttackedByWhite(const TChessboard& board, int file, int rank)
{
    using namespace AttackScan;
    if (IsAttackedByWhiteKingPawnOrKnight(board, file, rank)) return true;
    const int target = MakeSquare(file, rank);
    // A tracked slider that holds its figure and x-rays the target decides at once, even before a later slot
    // is found stale: the ray walk from the target passes the one white figure between and meets the slider.
    // The slider's own square is occupied, so 0 stands for "not read yet".
    u64 occupied = 0;
    const int tracked = VisitTrackedSliders(board, [&](int sq) { return xray_reference::TrackedSliderXRays(board, sq, target, occupied); });
    if (tracked >= 0) return tracked == 1;
    const bool diagonals = board.WhiteBishops + board.WhiteQueens != 0, lines = board.WhiteRooks + board.WhiteQueens != 0;
    if (!diagonals && !lines) return false;
    occupied = OccupiedSquares(board.Fields);
    if (diagonals)
        for (int d = 1; d < 8; d += 2)
            if (xray_reference::XRaySees(board, occupied, target, d)) return true;
    if (lines)
        for (int d = 0; d < 8; d += 2)
            if (xray_reference::XRaySees(board, occupied, target, d)) return true;
    return false;
}
