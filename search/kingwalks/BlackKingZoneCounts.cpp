#include "search/kingwalks/BlackKingZoneCounts.h"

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

bool IsHeldByBlackUnitOtherThanKing(const TChessboard& b, int x, int y)
{
    const u8 code = b.Fields[MakeSquare(x, y)];
    return IsBlackFigure(code) && code != BKING;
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
    TFieldList<23> visited, guards;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        switch (b.Fields[sq]) {
        case BQUEEN:
            if (!IsBlackQueenTrappedNear(b, f, r, visited, guards, false, false)) return false;
            break;
        case BBISHOP:
        case BROOK:
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const bool diagonal = dx != 0 && dy != 0;
                    if ((dx == 0 && dy == 0) || diagonal != (b.Fields[sq] == BBISHOP) || !IsOnBoard(f + dx, r + dy)) continue;
                    if (!IsHeldByBlackUnitOtherThanKing(b, f + dx, r + dy)) return false;
                }
            break;
        case BKNIGHT:
            for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
                const int to = sq + KnightJumps.Offsets[sq][i];
                if (!IsHeldByBlackUnitOtherThanKing(b, SquareFile(to), SquareRank(to))) return false;
            }
            break;
        default:
            break;
        }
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
