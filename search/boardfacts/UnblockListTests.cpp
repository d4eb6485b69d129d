/*
 * Answers geometric questions about the figures on the search state's unblock list, without
 * changing the board or that state. The main test asks whether one listed black figure can move
 * towards either of two reference squares; when it reaches only squares beside its listed square,
 * the step-off test decides whether it could go on from there. Two separate tests cover squares
 * beside a listed figure and squares on a white rook's or queen's straight line. Without a
 * PlyStack the tests that read the list return false.
 */
#include "search/boardfacts/UnblockListTests.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"

namespace {

bool IsFreeForBlack(const TChessboard& b, int file, int rank) { return IsOnBoard(file, rank) && !IsBlackFigure(b.Fields[MakeSquare(file, rank)]); }

// One reference square r for the listed figure of `code` on s (listed square h): see
// TestUnblockListFigureAgainstRootField.
bool CanListedFigureHeadFor(const TChessboard& b, int s, int h, u8 code, int r, bool perBoard)
{
    if (r < 0 || r > 63 || r == s) return false;
    const int sf = SquareFile(s), sr = SquareRank(s), rf = SquareFile(r), rr = SquareRank(r);
    const int df = AbsInt(rf - sf), dr = AbsInt(rr - sr);
    if (code == BKNIGHT) return df * dr == 2 && !IsBlackFigurePinnedImmobile(b, sf, sr);
    const bool straight = (code & FT_ROOK) && (df == 0 || dr == 0);
    const bool diagonal = (code & FT_BISHOP) && df == dr;
    if (!straight && !diagonal) return false;
    const int dx = Sign(rf - sf), dy = Sign(rr - sr);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    // A pin matters only on a line with the king, and even a pinned figure may slide along that
    // line either way, so the pin is looked up only for a move that leaves it.
    if (AreOnOneLine(sf, sr, kf, kr) && (sf != kf || sr != kr)) {
        const int lx = Sign(kf - sf), ly = Sign(kr - sr);
        const bool alongKingLine = (dx == lx && dy == ly) || (dx == -lx && dy == -ly);
        if (!alongKingLine && b.IsPinnedToBlackKing(sf, sr)) return false;
    }
    int m = -1;
    // The ray does not end at r. A black figure blocks its square; a white one can be taken, so
    // its square still counts before the walk stops. Per board, starting from h itself, the first
    // step only sets m and a second one returns true.
    for (int x = sf + dx, y = sr + dy; IsOnBoard(x, y); x += dx, y += dy) {
        const u8 there = b.Fields[MakeSquare(x, y)];
        if (IsBlackFigure(there)) break;
        if (!perBoard) return true;
        const int distance = KingDistance(x, y, SquareFile(h), SquareRank(h));
        if (distance > 1) return true;
        if (distance == 1) m = MakeSquare(x, y);
        if (there != EMPTY) break;
    }
    return m >= 0 && CanListedFigureStepOffLine(b, h, m, code, dx, dy);
}

} // namespace

bool TestUnblockListFigureAgainstRootField(const TChessboard& b, int i, int j)
{
    if (!b.PlyStack || i < 0 || i >= 8 || j < 0 || j >= 23) return false;
    const int s = b.DontLetFigureUnblock[i];
    if (s > 63) return false;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    const u8 code = b.Fields[s];
    const int t = d.UnblockCurrentFields[j], h = d.UnblockCurrentFields[i];
    const bool perBoard = d.bUnblockListPerBoard != 0;
    const int last = b.LastMove.From;
    if (CanListedFigureHeadFor(b, s, h, code, last, perBoard)) return true;
    // The second reference adds nothing when it equals the first, and it is not tried when the
    // last move left s itself.
    if (last == t || last == s || t == s) return false;
    return CanListedFigureHeadFor(b, s, h, code, t, perBoard);
}

bool CanListedFigureStepOffLine(const TChessboard& b, int h, int m, u8 code, int dx, int dy)
{
    const int mf = SquareFile(m), mr = SquareRank(m);
    switch (code) {
    case BBISHOP:
        // These are the two directions of the other diagonal: arriving with dx 1, dy 1 leaves (-1,
        // 1) and (1, -1).
        return IsFreeForBlack(b, mf - dx, mr + dy) || IsFreeForBlack(b, mf + dx, mr - dy);
    case BROOK:
        if (dy != 0) return (mf > 0 && IsFreeForBlack(b, mf - 1, mr)) || (mf < 7 && IsFreeForBlack(b, mf + 1, mr));
        return (m >= 8 && IsFreeForBlack(b, mf, mr - 1)) || (m <= 55 && IsFreeForBlack(b, mf, mr + 1));
    case BQUEEN:
        for (int sx = -1; sx <= 1; ++sx)
            for (int sy = -1; sy <= 1; ++sy) {
                const int x = mf + sx, y = mr + sy;
                if ((sx == 0 && sy == 0) || !IsOnBoard(x, y)) continue;
                if (IsBlackFigure(b.Fields[MakeSquare(x, y)])) {
                    if (IsFreeForBlack(b, x + sx, y + sy)) return true;
                } else if (KingDistance(x, y, SquareFile(h), SquareRank(h)) > 1) {
                    // With h at file 3, rank 3 and m at file 3, rank 4, a free square at file 3,
                    // rank 5 is two king steps from h and passes.
                    return true;
                }
            }
        return false;
    default:
        return false;
    }
}

bool IsFieldNextToListedFigure(const TChessboard& b, int square)
{
    if (!b.PlyStack) return false;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    for (int i = 0; i < d.UnblockCount && i < 23; ++i) {
        const int listed = d.UnblockCurrentFields[i];
        if (listed > 63 || listed == square) continue;
        const u8 type = FigureType(b.Fields[listed]);
        const int df = AbsInt(SquareFile(listed) - SquareFile(square)), dr = AbsInt(SquareRank(listed) - SquareRank(square));
        if (type == FT_KNIGHT && df * dr == 2) return true;
        if (df > 1 || dr > 1) continue;
        const bool diagonal = df == 1 && dr == 1;
        // Contact alone counts here, with no pin test. Knights are shut out of both bit tests
        // because only their jump may qualify them.
        if (diagonal ? (type & FT_BISHOP) && type != FT_KNIGHT : (type & FT_ROOK) && type != FT_KNIGHT) return true;
    }
    return false;
}

bool IsFieldOnWhiteRookLineWithAtMostOneBlocker(const TChessboard& b, int file, int rank)
{
    int lines[12];
    int n = 0;
    auto collect = [&](u8 code, const i8* tracked, int trackedCount) {
        if (b.FigureFieldsValid) {
            for (int k = 0; k < trackedCount; ++k)
                if (tracked[k] >= 0 && tracked[k] < 64) lines[n++] = tracked[k];
            return;
        }
        for (int sq = 0; sq < 64 && n < 12; ++sq)
            if (b.Fields[sq] == code) lines[n++] = sq;
    };
    if (b.WhiteRooks > 0) collect(WROOK, b.WhiteRookFields, b.WhiteRooks >= 2 ? 2 : 1);
    if (b.WhiteQueens > 0) collect(WQUEEN, &b.WhiteQueenField, 1);
    for (int k = 0; k < n; ++k) {
        const int qf = SquareFile(lines[k]), qr = SquareRank(lines[k]);
        // Equal results mean the same square or no shared line; a queen's diagonals therefore do
        // not count.
        if ((qf == file) == (qr == rank)) continue;
        const int sx = Sign(qf - file), sy = Sign(qr - rank);
        int occupied = 0;
        // The walk needs no board test because the slider lies on this line. With a rook on rank 0
        // and the square on rank 5, one figure between them still gives true; a second ends the
        // loop.
        for (int x = file + sx, y = rank + sy; occupied <= 1; x += sx, y += sy) {
            if (x == qf && y == qr) return true;
            if (b.Fields[MakeSquare(x, y)] != EMPTY) ++occupied;
        }
    }
    return false;
}
