#include "search/boardfacts/BlackKingFreeFields.h"

#include <algorithm>
#include <bit>

#include "core/PlyStack.h"
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/LiftedBoards.h"

namespace {

template <typename TVisit>
int VisitFreeFields(const TChessboard& b, TVisit visit)
{
    // White's attacks on the whole board at once: cheaper than a test of each neighbour.
    const u64 attacked = WhiteAttackedSquares(b);
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((!df && !dr) || !IsOnBoard(f, r) || IsBlackFigure(b.Fields[MakeSquare(f, r)])) continue;
            if (attacked >> MakeSquare(f, r) & 1) continue;
            visit(count++, (u8)MakeSquare(f, r));
        }
    return count;
}

} // namespace

int CountBlackKingFreeFields(const TChessboard& board)
{
    if (IsOnBoard(board.BlackKingFile, board.BlackKingRank))
        return CountSquares(StepTargets.King[board.BlackKingSquare()] & ~BlackFigureSquares(board.Fields) &
                             ~WhiteAttackedSquares(board));
    return VisitFreeFields(board, [](int, u8) {});
}

int CollectBlackKingFreeFields(const TChessboard& board)
{
    u8* out = board.PlyStack ? board.PlyStack->SearchState.Data.BlackKingFreeFields : nullptr;
    return VisitFreeFields(board, [&](int i, u8 sq) {
        if (out) out[i] = sq;
    });
}

int FreeFieldsOfLiftedBlackKing(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return 0;
    return CountBlackKingFreeFields(WithBlackKingLiftedOff(board));
}

u8 CollectBlackKingReachableFields(const TChessboard& board, TFieldList<64>& list)
{
    list.Clear();
    const int k = board.BlackKingSquare();
    TChessboard b = board;
    b.Fields[k] = EMPTY;
    if (board.BlackKingChecker < 0) list.AddUnique((u8)k);
    // The walk never changes the board: White's attacks are read from one set.
    const u64 attacked = WhiteAttackedSquares(b);
    u8 frontier[64], next[64];
    int nf = 0;
    frontier[nf++] = (u8)k;
    while (nf > 0) {
        int nn = 0;
        for (int i = 0; i < nf; ++i) {
            const int f = SquareFile(frontier[i]), r = SquareRank(frontier[i]);
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int x = f + df, y = r + dr;
                    if (!IsOnBoard(x, y)) continue;
                    const u8 s = (u8)MakeSquare(x, y);
                    if (IsBlackFigure(b.Fields[s]) || list.Contains(s) || (attacked >> s & 1)) continue;
                    list.AddUnique(s);
                    next[nn++] = s;
                }
        }
        std::copy(next, next + nn, frontier);
        nf = nn;
    }
    return (u8)k;
}

bool HasBlackKingMoreFlightSquaresThan(TChessboard& board, u8 n)
{
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    const int king = MakeSquare(kf, kr);
    board.Fields[king] = EMPTY;
    u8 count = 0;
    bool more = false;
    for (int dx = -1; dx <= 1 && !more; ++dx)
        for (int dy = -1; dy <= 1 && !more; ++dy) {
            const int x = kf + dx, y = kr + dy;
            if ((dx == 0 && dy == 0) || !IsOnBoard(x, y) || IsBlackFigure(board.Fields[MakeSquare(x, y)])) continue;
            if (!IsFieldAttackedByWhite(board, x, y) && ++count > n) more = true;
        }
    board.Fields[king] = BKING;
    return more;
}
