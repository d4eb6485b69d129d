/*
 * Judges which figures bear on the fields next to the black king, and which stand in a square
 * window around it. The reach tests first compare file and rank distances and then, where needed,
 * walk a line field by field until it comes beside the king or is blocked. Counts by kind scan the
 * board for two figure codes and put the hits to the same reach test; the code looked for settles
 * the colour, which that test ignores. The window tests intersect sets of figure squares with a
 * window held as a 64-bit set, read from a compile-time table or worked out when the table does
 * not apply.
 */
#include "search/boardfacts/KingZoneProximity.h"

#include <array>

#include "core/AttacksGeometry.h"

namespace {

int DistanceToBlackKing(const TChessboard& b, int file, int rank) { return KingDistance(file, rank, b.BlackKingFile, b.BlackKingRank); }

// Walks from (file, rank) by (sx, sy): succeeds on the first field next to the black king (its
// contents not looked at); every field before it must be empty and on the board.
bool IsWayToKingZoneOpen(const TChessboard& b, int file, int rank, int sx, int sy)
{
    for (int x = file + sx, y = rank + sy; IsOnBoard(x, y); x += sx, y += sy) {
        if (DistanceToBlackKing(b, x, y) <= 1) return true;
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    }
    return false;
}

bool DoesDiagonalReachKingZone(const TChessboard& b, int file, int rank)
{
    const int df = AbsInt(b.BlackKingFile - file), dr = AbsInt(b.BlackKingRank - rank);
    // A diagonal whose distances differ by more than 2 passes the zone by. The callers have
    // already accepted everything within two files and two ranks, so a distance of 0 on one axis
    // means more than 2 on the other and fails here; the walk below is therefore truly diagonal.
    if (AbsInt(df - dr) > 2) return false;
    return IsWayToKingZoneOpen(b, file, rank, Sign(b.BlackKingFile - file), Sign(b.BlackKingRank - rank));
}

bool DoesQueenReachKingZone(const TChessboard& b, int file, int rank)
{
    const int df = AbsInt(b.BlackKingFile - file), dr = AbsInt(b.BlackKingRank - rank);
    // Within this box figures in between are not looked at. Farther out the queen is tried along
    // the file, then the rank, then the diagonal, and one open way is enough.
    if (df <= 2 && dr <= 2) return true;
    if (df <= 1 && IsWayToKingZoneOpen(b, file, rank, 0, Sign(b.BlackKingRank - rank))) return true;
    if (dr <= 1 && IsWayToKingZoneOpen(b, file, rank, Sign(b.BlackKingFile - file), 0)) return true;
    return DoesDiagonalReachKingZone(b, file, rank);
}

// The window of radius r around the black king: ranks and files within r + 1 of it, clipped.
struct TWindow {
    int FileLo, FileHi, RankLo, RankHi;
};

TWindow WindowAroundBlackKing(const TChessboard& b, int radius)
{
    // The reach is radius + 1, so radius 0 already means the neighbouring fields. With the king on
    // file 6 and radius 1, the files run from 4 to 7, the upper bound being cut from 8.
    auto lo = [&](int c) { return c - radius - 1 < 0 ? 0 : c - radius - 1; };
    auto hi = [&](int c) { return c + radius + 1 > 7 ? 7 : c + radius + 1; };
    return {lo(b.BlackKingFile), hi(b.BlackKingFile), lo(b.BlackKingRank), hi(b.BlackKingRank)};
}

// The squares of the window as a set: its files on every rank, cut to its ranks.
u64 WindowSquares(const TWindow& w)
{
    // Bounds can cross with a negative radius: -2 around file 4 gives 5 to 3. Leaving here with
    // the empty set also keeps the shift counts below in range.
    if (w.FileLo > w.FileHi || w.RankLo > w.RankHi) return 0;
    // Files 4 to 7 give 0xFF >> 4 = 0x0F, moved up to 0xF0, and the multiplication copies that
    // byte to all eight ranks. The rank mask then clears the ranks above RankHi and below RankLo.
    const u64 files = ((0xFFull >> (7 - (w.FileHi - w.FileLo))) << w.FileLo) * 0x0101010101010101ull;
    const u64 ranks = (~0ull >> (8 * (7 - w.RankHi))) & (~0ull << (8 * w.RankLo));
    return files & ranks;
}

// The windows of the radii 0 to 7 around every square (from radius 6 on a window covers the board).
constexpr int TabledRadii = 8;
// The first index is the radius, the second the king's square. The distance rule must stay the
// same as in WindowAroundBlackKing, because BlackKingWindowSquares uses either source for the same
// question.
constexpr auto KingWindows = [] {
    std::array<std::array<u64, 64>, TabledRadii> t{};
    for (int radius = 0; radius < TabledRadii; ++radius)
        for (int sq = 0; sq < 64; ++sq)
            for (int q = 0; q < 64; ++q)
                if (AbsInt(SquareFile(q) - SquareFile(sq)) <= radius + 1 && AbsInt(SquareRank(q) - SquareRank(sq)) <= radius + 1)
                    t[radius][sq] |= 1ull << q;
    return t;
}();

// The window's squares around the black king, from the table where it holds them.
u64 BlackKingWindowSquares(const TChessboard& b, int radius)
{
    // A radius above the table takes its last row, which is already the whole board. A negative
    // radius or a king off the board would be a bad index and goes to the computed window.
    if (radius >= 0 && IsOnBoard(b.BlackKingFile, b.BlackKingRank))
        return KingWindows[radius < TabledRadii ? radius : TabledRadii - 1][b.BlackKingSquare()];
    return WindowSquares(WindowAroundBlackKing(b, radius));
}

u8 CountUnitsReachingKingZone(const TChessboard& b, u8 first, u8 second)
{
    u8 count = 0;
    // The two codes must differ, or the same figures would be counted twice.
    for (u8 code : {first, second})
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == code && DoesWhiteFigureReachBlackKingZone(b, sq)) ++count;
    return count;
}

} // namespace

bool DoesWhiteFigureReachBlackKingZone(const TChessboard& b, int field)
{
    const int file = SquareFile(field), rank = SquareRank(field);
    const int df = AbsInt(b.BlackKingFile - file), dr = AbsInt(b.BlackKingRank - rank);
    switch (FigureType(b.Fields[field])) {
    case FT_BISHOP:
        return (df <= 2 && dr <= 2) || DoesDiagonalReachKingZone(b, file, rank);
    case FT_ROOK:
        if (df <= 1 && dr <= 1) return true;
        // More than one file away, the rook has to be within one rank of the king and come along
        // that rank; otherwise it comes along its file. With the king on file 6, rank 7, a rook on
        // file 5, rank 0 needs ranks 1 to 5 of its file empty.
        if (df > 1) return dr <= 1 && IsWayToKingZoneOpen(b, file, rank, Sign(b.BlackKingFile - file), 0);
        return IsWayToKingZoneOpen(b, file, rank, 0, Sign(b.BlackKingRank - rank));
    case FT_QUEEN:
        return DoesQueenReachKingZone(b, file, rank);
    case FT_KNIGHT:
        return df <= 3 && dr <= 3 && df + dr <= 5;
    default:
        return false;
    }
}

u8 CountWhiteQueensControllingBlackKingZone(const TChessboard& b)
{
    if (b.FigureFieldsValid) {
        // On this path the answer is 0 or 1 even with several queens, while the scan below counts
        // them all.
        if (b.WhiteQueens == 0 || b.WhiteQueenField < 0 || b.WhiteQueenField > 63) return 0;
        return DoesQueenReachKingZone(b, SquareFile(b.WhiteQueenField), SquareRank(b.WhiteQueenField)) ? 1 : 0;
    }
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN && DoesQueenReachKingZone(b, SquareFile(sq), SquareRank(sq))) ++count;
    return count;
}

u8 CountWhiteQueensAndRooksNearBlackKing(const TChessboard& b) { return CountUnitsReachingKingZone(b, WQUEEN, WROOK); }

u8 CountWhiteBishopsAndKnightsNearBlackKing(const TChessboard& b) { return CountUnitsReachingKingZone(b, WBISHOP, WKNIGHT); }

bool IsBlackFigureNearBlackKing(const TChessboard& b, int radius)
{
    const int king = b.BlackKingSquare();
    // The king lies inside its own window and would make the answer true by itself, so its bit is
    // removed. The range check keeps the shift valid when there is no king square.
    const u64 others = BlackFigureSquares(b.Fields) & ~(king >= 0 && king < 64 ? 1ull << king : 0);
    return (others & BlackKingWindowSquares(b, radius)) != 0;
}

u8 CountBlackPawnsWithinRadiusOfBlackKing(const TChessboard& b, int radius)
{
    return b.BlackPawns == 0 ? 0 : (u8)CountSquares(SquaresWithCode(b.Fields, BPAWN) & BlackKingWindowSquares(b, radius));
}

u8 CountWhitePawnsWithinRadiusOfBlackKing(const TChessboard& b, int radius)
{
    if (b.WhitePawns == 0) return 0;
    // The set does not tell where the window was cut, so the lower edge is worked out separately.
    // With the king on rank index 4 and radius 1 it is 4 - 2 = 2, and the shift by 8 adds the same
    // files on rank index 1.
    u64 window = BlackKingWindowSquares(b, radius);
    // A window that stops at the third rank takes the second rank in too.
    if (WindowAroundBlackKing(b, radius).RankLo == 2) window |= (window & 0x0000000000FF0000ull) >> 8;
    return (u8)CountSquares(SquaresWithCode(b.Fields, WPAWN) & window);
}

u8 FindDiagonalNeighbourNextToBlackKing(const TChessboard& b, int field)
{
    static constexpr int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& s : steps) {
        const int x = SquareFile(field) + s[0], y = SquareRank(field) + s[1];
        // The distance must be exactly 1, so the king's own square is passed over. When several
        // neighbours qualify, the order of the table decides.
        if (IsOnBoard(x, y) && DistanceToBlackKing(b, x, y) == 1) return (u8)MakeSquare(x, y);
    }
    return NoSquare;
}

bool HasWhitePawnInArea(const TChessboard& b, int fileLo, int rankLo, int fileHi, int rankHi)
{
    if (b.WhitePawns == 0) return false;
    // The pawn counter must agree with the board: zero ends the question at once, and one lets the
    // first pawn found decide it. With more pawns the area is searched instead, clipped to the
    // board, and crossed bounds simply give false.
    if (b.WhitePawns == 1) {
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == WPAWN)
                return SquareFile(sq) >= fileLo && SquareFile(sq) <= fileHi && SquareRank(sq) >= rankLo && SquareRank(sq) <= rankHi;
        return false;
    }
    for (int f = fileLo < 0 ? 0 : fileLo; f <= fileHi && f < 8; ++f)
        for (int r = rankLo < 0 ? 0 : rankLo; r <= rankHi && r < 8; ++r)
            if (b.Fields[MakeSquare(f, r)] == WPAWN) return true;
    return false;
}
