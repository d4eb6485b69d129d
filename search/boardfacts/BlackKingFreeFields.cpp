#include "search/boardfacts/BlackKingFreeFields.h"

#include <algorithm>
#include <bit>

#include "core/PlyStack.h"
#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/LiftedBoards.h"

namespace {

// The squares of `targets` that White attacks with the squares of `lifted` taken as empty: the same as
// WhiteAttackedSquares of the board with those squares emptied, cut to the targets, as long as no lifted
// square holds a white figure. A ray that meets no target left open by the king, the pawns and the knights
// is not walked.
u64 WhiteAttackedSquaresAmong(const TChessboard& b, u64 targets, u64 lifted)
{
    const u64 base = AttackScan::WhiteKingPawnKnightAttacks(b) & targets;
    const u64 open = targets & ~base;
    // No slider by the counters: the tracked visit and the scan both add nothing to the king, pawns and knights.
    if (!open || (b.WhiteQueens | b.WhiteRooks | b.WhiteBishops) == 0) return base;
    const u64 occupied = OccupiedSquares(b.Fields) & ~lifted;
    u64 attacked = base;
    const auto addSlider = [&](int sq, bool diagonals, bool lines) {
        for (int d = 0; d < 8; ++d)
            if ((IsDiagonalDirection(d) ? diagonals : lines) && (RayTables.Ray[sq][d] & open)) attacked |= RayUpToFirst(sq, d, occupied);
    };
    const int tracked = AttackScan::VisitTrackedSliders(b, [&](int sq) {
        addSlider(sq, (b.Fields[sq] & FT_BISHOP) != 0, (b.Fields[sq] & FT_ROOK) != 0);
        return false;
    });
    if (tracked >= 0) return attacked & targets;
    // As WhiteAttackedSquares: a kind of line is looked at only while the counters hold a slider of that kind.
    attacked = base;
    const bool diagonals = b.WhiteBishops + b.WhiteQueens != 0, lines = b.WhiteRooks + b.WhiteQueens != 0;
    if (!diagonals && !lines) return attacked;
    for (u64 white = WhiteFigureSquares(b.Fields) & occupied; white; white &= white - 1) {
        const int sq = std::countr_zero(white);
        const u8 code = b.Fields[sq];
        addSlider(sq, diagonals && IsWhiteDiagonalSlider(code), lines && IsWhiteLineSlider(code));
    }
    return attacked & targets;
}

// The free fields of a black king on the board, its own square counted as empty when `liftKing`.
int CountFreeFieldsOfKingOnBoard(const TChessboard& b, bool liftKing)
{
    const int king = b.BlackKingSquare();
    const u64 candidates = StepTargets.King[king] & ~BlackFigureSquares(b.Fields);
    if (!candidates) return 0;
    return CountSquares(candidates & ~WhiteAttackedSquaresAmong(b, candidates, liftKing ? 1ull << king : 0));
}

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
    if (IsOnBoard(board.BlackKingFile, board.BlackKingRank)) return CountFreeFieldsOfKingOnBoard(board, false);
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
    // The king's square holds no white figure, so lifting it is only a change of the occupied squares.
    if (IsOnBoard(board.BlackKingFile, board.BlackKingRank) && !IsWhiteFigure(board.Fields[board.BlackKingSquare()]))
        return CountFreeFieldsOfKingOnBoard(board, true);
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
