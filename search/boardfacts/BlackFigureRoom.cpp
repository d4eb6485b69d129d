// Room of the black sliders, by one- and two-step walks of the figure's own step set.
#include "search/boardfacts/BlackFigureRoom.h"

#include "core/BoardQueries.h"
#include "search/boardfacts/BlackFigureMobility.h"

namespace {

struct TStep {
    i8 Df, Dr;
};
// Each set in the walkers' order: file offset -1, 0, +1 outer, rank offset inner.
constexpr TStep RookSteps[] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
constexpr TStep BishopSteps[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

// The figure on `from` may be displaced to `to` as far as a pin to its king goes.
bool PinAllows(const TChessboard& board, int from, int to) { return !IsPinnedForCapture(board, false, from, to); }

// Holds no black figure and the pin rule lets the figure on (f, r) go there.
bool IsOpenFor(const TChessboard& board, int f, int r, int tf, int tr)
{
    return OnBoard(tf, tr) && !IsBlackFigure(board.Fields[MakeSquare(tf, tr)]) &&
           PinAllows(board, MakeSquare(f, r), MakeSquare(tf, tr));
}

template <size_t N>
bool HasSecondField(const TChessboard& board, const TStep (&steps)[N], int f, int r, int x, int y)
{
    for (const TStep& s : steps) {
        if (f + s.Df == x && r + s.Dr == y) continue;
        if (IsOpenFor(board, f, r, f + s.Df, r + s.Dr)) return true;
    }
    for (const TStep& s : steps) {
        const int uf = x + s.Df, ur = y + s.Dr;
        if (uf == f && ur == r) continue;
        if (IsOpenFor(board, f, r, uf, ur)) return true;
    }
    return false;
}

} // namespace

bool HasBlackRookSecondField(const TChessboard& board, int file, int rank, int stepFile, int stepRank)
{
    return HasSecondField(board, RookSteps, file, rank, stepFile, stepRank);
}

bool HasBlackBishopSecondField(const TChessboard& board, int file, int rank, int stepFile, int stepRank)
{
    return HasSecondField(board, BishopSteps, file, rank, stepFile, stepRank);
}

bool CanBlackRookReachTwoFields(const TChessboard& board, int file, int rank)
{
    // Horizontal neighbours first, then vertical ones.
    constexpr TStep order[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const TStep& s : order)
        if (IsOpenFor(board, file, rank, file + s.Df, rank + s.Dr) &&
            HasBlackRookSecondField(board, file, rank, file + s.Df, rank + s.Dr))
            return true;
    return false;
}

bool CanBlackBishopReachTwoFields(const TChessboard& board, int file, int rank)
{
    for (const TStep& s : BishopSteps)
        if (IsOpenFor(board, file, rank, file + s.Df, rank + s.Dr) &&
            HasBlackBishopSecondField(board, file, rank, file + s.Df, rank + s.Dr))
            return true;
    return false;
}

bool CanBlackQueenReachTwoFields(const TChessboard& board, int file, int rank)
{
    // The first admissible neighbour decides: the walker looks at every other step from the queen too.
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int nf = file + df, nr = rank + dr;
            if (!OnBoard(nf, nr)) continue;
            if (!PinAllows(board, MakeSquare(file, rank), MakeSquare(nf, nr))) continue;
            if (IsBlackFigure(board.Fields[MakeSquare(nf, nr)])) continue;
            return HasBlackQueenSecondFreeSquare(board, file, rank, nf, nr);
        }
    return false;
}
