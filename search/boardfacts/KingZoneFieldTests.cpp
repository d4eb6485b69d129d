// King-zone and field tests.
#include "search/boardfacts/KingZoneFieldTests.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/MinorFiguresAgainstPawns.h"
#include "search/boardfacts/AttackAndReach.h"

namespace {

bool IsEdgeField(int sq) { return SquareFile(sq) == 0 || SquareFile(sq) == 7 || SquareRank(sq) == 0 || SquareRank(sq) == 7; }

}  // namespace

int CountBlackOfficersAroundBlackKing(const TChessboard& b)
{
    // The loop visits the king's own square as well, and the king passes the test as a black
    // figure that is no pawn, so the result is reduced by one at the end. The count therefore
    // relies on the king standing on the board.
    int n = 0;
    for (int x = b.BlackKingFile - 1; x <= b.BlackKingFile + 1; ++x)
        for (int y = b.BlackKingRank - 1; y <= b.BlackKingRank + 1; ++y)
            if (IsOnBoard(x, y) && IsBlackFigure(b.Fields[MakeSquare(x, y)]) && b.Fields[MakeSquare(x, y)] != BPAWN) ++n;
    return n - 1;
}

u8 CountWhiteAttacksNearBlackKing(const TChessboard& b)
{
    u8 sum = 0;
    u8 list[64];
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int x = b.BlackKingFile + df, y = b.BlackKingRank + dr;
            // A figure is counted once for each square it can take on: a rook bearing on three
            // squares of the block adds three. The list is scratch space for the call, and just
            // the returned number is summed.
            if ((df || dr) && IsOnBoard(x, y)) sum = (u8)(sum + ListWhiteFiguresAttackingFieldExceptKing(b, x, y, list));
        }
    return sum;
}

bool HasBlackFigureNextToBlackKing(const TChessboard& b)
{
    for (int x = b.BlackKingFile - 1; x <= b.BlackKingFile + 1; ++x)
        for (int y = b.BlackKingRank - 1; y <= b.BlackKingRank + 1; ++y)
            if (IsOnBoard(x, y) && (x != b.BlackKingFile || y != b.BlackKingRank) && IsBlackFigure(b.Fields[MakeSquare(x, y)]))
                return true;
    return false;
}

u8 GetBishopDistanceFromKingZone(const TChessboard& board, i8 t, u8 q)
{
    if (t < 0 || t > 63) return NoSquare;
    // The lift is made on a copy, so the board itself is never touched.
    TChessboard b = board;
    if (q < 64 && b.Fields[q] != EMPTY && FigureType(b.Fields[q]) != FT_KING) {
        // The nested call must run while `lifted` is in scope, so that it copies the board without
        // the figure. It passes NoSquare, which fails the q < 64 test, so the recursion goes one
        // level deep.
        const TRemovedFigure lifted(&b, q);
        return GetBishopDistanceFromKingZone(b, t, NoSquare);
    }
    TFieldList<23> starts;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            // A bishop stays on one square colour, so starts of the other colour could not lead to
            // the target. A white figure on a start does not rule it out.
            if ((dx || dy) && IsOnBoard(x, y) && SquareColour(MakeSquare(x, y)) == SquareColour(t) &&
                !IsBlackFigure(b.Fields[MakeSquare(x, y)]))
                starts.AddUnique((u8)MakeSquare(x, y));
        }
    u8 best = NoSquare;
    for (int i = 0; i < starts.Count; ++i) {
        u8 map[64];
        // Each start gets a fresh map, so distances from one start cannot shorten those of
        // another. NoSquare is the largest u8 value, which lets the minimum below ignore starts
        // that do not reach the target, and it is also the answer when there is no start.
        std::fill(map, map + 64, NoSquare);
        map[starts.Fields[i]] = 0;
        TFieldList<64> wave;
        wave.AddUnique(starts.Fields[i]);
        SpreadBlackBishopDistances(b, map, wave, t);
        best = std::min(best, map[t]);
    }
    return best;
}

bool HasWhiteControlledFieldInArea(const TChessboard& b, u8 a, const void*, i8 last, i8 c)
{
    for (int x = a; x <= last && x < 8; ++x)
        for (int y = 0; y <= c && y < 8; ++y) {
            if (b.IsFieldAttackedByBlackExceptKing(x, y)) continue;
            const int dB = KingDistance(x, y, b.BlackKingFile, b.BlackKingRank);
            const int dW = KingDistance(x, y, b.WhiteKingFile, b.WhiteKingRank);
            // Next to the black king alone, one white attacker is not enough: there must be two
            // entries, at least one of them unmarked (below 64). Next to the white king alone, the
            // king itself holds the square. With both kings near or both far, another white figure
            // must attack it.
            if (dB <= 1 && dW > 1) {
                u8 list[64];
                const u8 n = b.ListWhiteFiguresAttackingField(x, y, list);
                if (n < 2) continue;
                for (int i = 0; i < n; ++i)
                    if (list[i] < 64) return true;
                continue;
            }
            if (dB > 1 && dW <= 1) return true;
            if (IsFieldAttackedByWhiteExceptKing(b, (u8)x, (u8)y)) return true;
        }
    return false;
}

bool IsFieldInDontLetFigureUnblockList(const TChessboard& b, i8 s)
{
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK) || !b.PlyStack || s < 0) return false;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    // Both arrays must name the square at the same index. At most eight entries are read, whatever
    // the stored count says.
    for (int i = 0; i < d.UnblockCount && i < 8; ++i)
        if (b.DontLetFigureUnblock[i] == (u8)s && d.UnblockCurrentFields[i] == (u8)s) return true;
    return false;
}

u8 RateSafeWhiteMovesToFields(const TChessboard& b, const TFieldList<23>& fields)
{
    u8 result = 0;
    for (int i = 0; i < fields.Count; ++i) {
        const int sq = fields.Fields[i];
        if (sq > 63 || !CanWhiteSafelyMoveToField(b, SquareFile(sq), SquareRank(sq))) continue;
        if (IsEdgeField(sq)) return 2;
        // The scan goes on after an inner square, since a later edge square can still raise the
        // answer from 1 to 2.
        result = 1;
    }
    return result;
}
