#include "search/kingwalks/BlackKingZoneCounts.h"

#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/MaterialCounts.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/TrappedFigures.h"

namespace {

// Black units next to the black king with a code of at least `lowestCode`.
int CountNextToBlackKing(const TChessboard& b, u8 lowestCode)
{
    int count = 0;
    for (int x = b.BlackKingFile - 1; x <= b.BlackKingFile + 1; ++x)
        for (int y = b.BlackKingRank - 1; y <= b.BlackKingRank + 1; ++y)
            if (IsOnBoard(x, y) && IsBlackFigure(b.Fields[MakeSquare(x, y)]) && b.Fields[MakeSquare(x, y)] >= lowestCode) ++count;
    return count;
}

} // namespace

bool IsBlackPawnNextToBlackKing(const TChessboard& b)
{
    for (int y = b.BlackKingRank + 1 > 7 ? 7 : b.BlackKingRank + 1; y >= 0 && y >= b.BlackKingRank - 1; --y)
        for (int x = b.BlackKingFile - 1; x <= b.BlackKingFile + 1; ++x)
            if (IsOnBoard(x, y) && b.Fields[MakeSquare(x, y)] == BPAWN) return true;
    return false;
}

int CountBlackOfficersNextToBlackKing(const TChessboard& b) { return BlackOfficers(b) == 0 ? 0 : CountNextToBlackKing(b, BBISHOP); }

int CountBlackFiguresNextToBlackKing(const TChessboard& b)
{
    return BlackOfficers(b) + b.BlackPawns == 0 ? 0 : CountNextToBlackKing(b, BPAWN);
}

u8 CountWhiteFiguresAttackingBlackKingZone(const TChessboard& b)
{
    TFieldList<23> figures;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            if ((dx == 0 && dy == 0) || !IsOnBoard(x, y)) continue;
            u8 list[16];
            const u8 n = ListWhiteFiguresAttackingFieldExceptKing(b, x, y, list);
            for (int i = 0; i < n && i < 16; ++i) figures.AddUnique(list[i] & 63);
        }
    return figures.Count;
}

u32 CountBlackKingReachableFieldsAtDistanceTwo(const TChessboard& board, u8)
{
    TChessboard lifted = board;
    const int kf = board.BlackKingFile, kr = board.BlackKingRank, king = MakeSquare(kf, kr);
    lifted.Fields[king] = EMPTY;
    if (IsOnBoard(kf, kr)) {
        // As sets: White's attacks on the lifted board found once, the free fields of both rings from them. The
        // common neighbours of a field two steps away and the king are the king's neighbours next to that field,
        // so a field of the outer ring is reached when it lies next to a free field of the inner one.
        const u64 open = ~(BlackFigureSquares(lifted.Fields) | WhiteAttackedSquares(lifted));
        u64 reach = 0;
        for (u64 inner = StepTargets.King[king] & open; inner; inner &= inner - 1) reach |= StepTargets.King[std::countr_zero(inner)];
        return (u32)CountSquares(StepTargets.KingDistanceTwo[king] & open & reach);
    }
    auto isFree = [&](int x, int y) {
        return IsOnBoard(x, y) && !IsBlackFigure(lifted.Fields[MakeSquare(x, y)]) && !IsFieldAttackedByWhite(lifted, x, y);
    };
    bool firstRingFree[64] = {};
    for (int x = kf - 1; x <= kf + 1; ++x)
        for (int y = kr - 1; y <= kr + 1; ++y)
            if ((x != kf || y != kr) && isFree(x, y)) firstRingFree[MakeSquare(x, y)] = true;
    u32 count = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int x = kf + df, y = kr + dr;
            if ((AbsInt(df) != 2 && AbsInt(dr) != 2) || !isFree(x, y)) continue;
            TFieldList<23> common;
            CollectCommonNeighbourFields((i8)MakeSquare(x, y), (i8)king, common);
            for (int i = 0; i < common.Count; ++i)
                if (firstRingFree[common.Fields[i]]) {
                    ++count;
                    break;
                }
        }
    return count;
}

bool AreBlackOfficersBlockedIn(const TChessboard& b, TFieldList<23>&)
{
    // Every square an officer could step to (a queen's king steps, a bishop's diagonal and a rook's straight
    // ones, a knight's jumps) holds a black unit other than the king.
    const u64 black = BlackFigureSquares(b.Fields);
    const u64 held = black & ~SquaresWithCode(b.Fields, BKING);
    for (u64 officers = held & ~SquaresWithCode(b.Fields, BPAWN); officers; officers &= officers - 1) {
        const int sq = std::countr_zero(officers);
        u64 steps = 0;
        switch (b.Fields[sq]) {
        case BQUEEN: steps = StepTargets.King[sq]; break;
        case BBISHOP: steps = StepTargets.King[sq] & LineTables.Diagonals[sq]; break;
        case BROOK: steps = StepTargets.King[sq] & LineTables.Straights[sq]; break;
        case BKNIGHT: steps = StepTargets.Knight[sq]; break;
        default: break;
        }
        if (steps & ~held) return false;
    }
    return true;
}

bool DidWhiteCaptureLeaveBlackFiguresImmobile(const TChessboard& b)
{
    if (!b.Parent || b.LastMove.To > 63 || b.Parent->Fields[b.LastMove.To] < BBISHOP) return false;
    if (BlackOfficers(b) == 0) return true;
    TFieldList<23> scratch;
    return AreBlackOfficersBlockedIn(b, scratch);
}

bool HasBlackQueenNoSafeSquare(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            for (int x = f + dx, y = r + dy; IsOnBoard(x, y); x += dx, y += dy) {
                const u8 code = b.Fields[MakeSquare(x, y)];
                if (IsBlackFigure(code)) break;
                if (!IsFieldAttackedByFreeWhitePawn(b, x, y) &&
                    (!IsFieldAttackedByWhite(b, x, y) || b.IsFieldAttackedByBlackWithoutFigure(x, y, field)))
                    return false;
                if (code != EMPTY) break;
            }
        }
    return true;
}
