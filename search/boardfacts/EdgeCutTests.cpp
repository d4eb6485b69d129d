/*
 * Judges whether a white rook holds the black king to an edge line and whether White's minor
 * figure helps there. The rank and file questions share one search, which swaps the coordinates so
 * that the same steps serve both. The support count tries the bishop first and falls back to the
 * knight. Figures come from the tracked squares while these are valid, otherwise from a scan of
 * the board, and the only thing written is the caller's rook square.
 */
#include "search/boardfacts/EdgeCutTests.h"

#include <algorithm>
#include <cstdlib>

#include "search/boardfacts/MinorFiguresAgainstPawns.h"

namespace {

// The first figure of the code, from the tracked fields when valid (white rooks, bishops, knights).
int FirstFigure(const TChessboard& b, u8 code)
{
    // Only white bishops and knights are taken from the tracking; other codes, Black's among them,
    // fall through to the scan, which gives -1 when nothing is found.
    if (b.FigureFieldsValid) {
        if (code == WBISHOP && b.WhiteBishops) return b.WhiteBishopFields[0];
        if (code == WKNIGHT && b.WhiteKnights) return b.WhiteKnightFields[0];
    }
    for (int s = 0; s < 64; ++s)
        if (b.Fields[s] == code) return s;
    return -1;
}

int WhiteRookSquares(const TChessboard& b, int* out)
{
    // At most two rooks are written, so `out` needs room for two even if White has more.
    int n = 0;
    if (b.FigureFieldsValid) {
        for (int i = 0; i < 2 && i < b.WhiteRooks; ++i) out[n++] = b.WhiteRookFields[i];
        return n;
    }
    for (int s = 0; s < 64 && n < 2; ++s)
        if (b.Fields[s] == WROOK) out[n++] = s;
    return n;
}

bool AreSquaresEmpty(const TChessboard& b, int file, int rank, int df, int dr, int steps)
{
    // The start square is tested too and the board's edge is not, so the caller must keep the
    // whole stretch on the board. Zero steps count as empty.
    for (int i = 0; i < steps; ++i, file += df, rank += dr)
        if (b.Fields[MakeSquare(file, rank)] != EMPTY) return false;
    return true;
}

// Both rook tests: `byRank` looks for the edge rank, otherwise for the edge file. Coordinates are
// (line, across): the line index is the rank for the rank test.
u8 FindCuttingRook(const TChessboard& b, u8* rookField, bool byRank)
{
    const int kLine = byRank ? b.BlackKingRank : b.BlackKingFile;
    const int kAcross = byRank ? b.BlackKingFile : b.BlackKingRank;
    const int minor = FirstFigure(b, b.BlackBishops ? BBISHOP : BKNIGHT);
    // This answer is the king's own line, which need not be 0 or 7.
    if (minor >= 0 && (byRank ? SquareRank(minor) : SquareFile(minor)) == kLine) return (u8)kLine;
    if (b.WhiteRooks == 0) return NoSquare;
    int rooks[2];
    const int n = WhiteRookSquares(b, rooks);
    for (int i = 0; i < n; ++i) {
        const int rook = rooks[i];
        if (rook < 0 || rook > 63) continue;
        const int rLine = byRank ? SquareRank(rook) : SquareFile(rook);
        const int rAcross = byRank ? SquareFile(rook) : SquareRank(rook);
        if (std::abs(kLine - rLine) >= 2) continue;
        // Comes before the test for the rook to leave out, so a rook already on the edge is
        // accepted even when it is the one named.
        if (rLine == 0 || rLine == 7) return (u8)rLine;
        if (rookField && rook == *rookField) continue;
        if (kLine >= 2 && kLine < 6) continue;
        const int edge = kLine < 2 ? 0 : 7;
        auto square = [&](int line, int across) { return byRank ? MakeSquare(across, line) : MakeSquare(line, across); };
        // The rook's way to the edge along its across-line.
        const int step = edge > rLine ? 1 : -1;
        bool open = true;
        for (int l = rLine + step; l != edge && open; l += step) open = b.Fields[square(l, rAcross)] == EMPTY;
        // The edge line between the king's across-coordinate and the rook's.
        const int lo = std::min(kAcross, rAcross), hi = std::max(kAcross, rAcross);
        // A figure between king and rook on the edge line would interrupt the cut.
        for (int a = lo + 1; a < hi && open; ++a) open = b.Fields[square(edge, a)] == EMPTY;
        const int target = square(edge, rAcross);
        // The black king is left out of this attack test, so his own reach does not rule the
        // square out.
        if (!open || b.IsFieldAttackedByBlackExceptKing(SquareFile(target), SquareRank(target))) continue;
        if (rookField) *rookField = (u8)rook;
        return kLine < 4 ? 0 : 7;
    }
    return NoSquare;
}

// The bishop on (bf, br) reaches (tf, tr) along a diagonal over empty fields, the target empty too.
bool BishopReaches(const TChessboard& b, int bf, int br, int tf, int tr)
{
    if (!IsOnBoard(tf, tr) || b.Fields[MakeSquare(tf, tr)] != EMPTY) return false;
    const int d = std::abs(tf - bf);
    if (d == 0 || d != std::abs(tr - br)) return false;
    // The target was tested above, which leaves d - 1 squares: from c1 to f4, d is 3 and d2 and e3
    // must be empty.
    return AreSquaresEmpty(b, bf + (tf > bf ? 1 : -1), br + (tr > br ? 1 : -1), tf > bf ? 1 : -1, tr > br ? 1 : -1, d - 1);
}

}  // namespace

bool IsTwoRooksAndMinorCornerPosition(const TChessboard& b)
{
    if (b.WhiteKingChecker >= 0 || b.BlackKingChecker >= 0) return false;
    if (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) return false;
    // Both distances at most 1 put the king in one of the four 2x2 corner blocks.
    if (EdgeDistance[b.BlackKingFile] > 1 || EdgeDistance[b.BlackKingRank] > 1) return false;
    if (b.WhiteRooks != 2 || b.WhiteQueens != 0 || b.WhiteBishops + b.WhiteKnights != 1) return false;
    if (b.BlackBishops + b.BlackKnights != 1 || b.BlackRooks + b.BlackQueens != 0) return false;
    return CountWhiteRooksCuttingOffBlackKing(b) != 0;
}

u8 FindRookCuttingBlackKingRank(const TChessboard& b, u8* rookField) { return FindCuttingRook(b, rookField, true); }
u8 FindRookCuttingBlackKingFile(const TChessboard& b, u8* rookField) { return FindCuttingRook(b, rookField, false); }

u8 CountMinorFigureSupportOfEdges(const TChessboard& b, i8 ef, i8 er)
{
    const int bishop = FirstFigure(b, WBISHOP);
    if (bishop >= 0) {
        const int bf = SquareFile(bishop), br = SquareRank(bishop);
        const int df = std::abs(bf - ef), dr = std::abs(br - er);
        // The bishop's diagonals meet the file `df` ranks above and below it. From c3 towards the
        // h-file, df is 5 and the ranks are 7 and -3: h8 is tried and the other is rejected as off
        // the board.
        const bool fileSupport = bf == ef || BishopReaches(b, bf, br, ef, br + df) || BishopReaches(b, bf, br, ef, br - df);
        const bool rankSupport = br == er || BishopReaches(b, bf, br, bf + dr, er) || BishopReaches(b, bf, br, bf - dr, er);
        return (u8)(fileSupport + rankSupport);
    }
    const int knight = FirstFigure(b, WKNIGHT);
    if (knight < 0) return 0;
    // A knight on f5 with edge file 7 and edge rank 7 is 2 files and 3 ranks away, so it scores 1.
    return (u8)((std::abs(SquareFile(knight) - ef) <= 2) + (std::abs(SquareRank(knight) - er) <= 2));
}
