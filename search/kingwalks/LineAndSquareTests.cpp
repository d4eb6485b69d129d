// Line and square tests of the position test.
#include "search/kingwalks/LineAndSquareTests.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/Attackers.h"
#include "search/kingwalks/WhiteKingProbes.h"

namespace {

// The file member in (x, y) coordinates; the rank member passes transposed coordinates and `at` turns
// them back into squares.
template <typename At>
bool CanQueenTakeLine(const TChessboard& board, int tx, int ty, int qx, int qy, At at)
{
    const int queen = at(qx, qy), target = at(tx, ty);
    auto between = [&](int ax, int ay, int bx, int by) {  // squares strictly between, on one line
        int count = 0;
        const int sx = Sign(bx - ax), sy = Sign(by - ay);
        for (int x = ax + sx, y = ay + sy; x != bx || y != by; x += sx, y += sy)
            if (board.Fields[at(x, y)] != EMPTY) ++count;
        return count;
    };
    auto firstBetween = [&](int ax, int ay, int bx, int by) {
        const int sx = Sign(bx - ax), sy = Sign(by - ay);
        for (int x = ax + sx, y = ay + sy; x != bx || y != by; x += sx, y += sy)
            if (board.Fields[at(x, y)] != EMPTY) return at(x, y);
        return -1;
    };
    u8 found;
    if (qx == tx) {
        if (qy == ty || between(qx, qy, tx, ty) != 1) return false;
        const int x = firstBetween(qx, qy, tx, ty);
        if (IsWhiteFigure(board.Fields[x])) return true;
        return !IsPinnedForCapture(board, true, queen, x) &&
               !board.FindBlackAttackerOfFieldExceptKing(SquareFile(x), SquareRank(x), &found);
    }
    (void)target;
    // The corner on the line along the queen's own rank.
    {
        const int cx = tx, cy = qy, c = at(cx, cy);
        if (between(qx, qy, cx, cy) == 0 && (cy == ty || between(cx, cy, tx, ty) == 0) && !IsWhiteFigure(board.Fields[c]) &&
            !IsPinnedForCapture(board, true, queen, c) && !board.FindBlackAttackerOfFieldExceptKing(SquareFile(c), SquareRank(c), &found))
            return true;
    }
    const int d = AbsInt(qx - tx);
    for (int cy : {qy + d, qy - d}) {
        if ((unsigned)cy >= 8) continue;
        const int c = at(tx, cy);
        if (between(qx, qy, tx, cy) == 0 && (cy == ty || between(tx, cy, tx, ty) == 0) && !IsWhiteFigure(board.Fields[c]) &&
            !FindBlackAttackerOfField(board, SquareFile(c), SquareRank(c), &found))
            return true;
    }
    return false;
}

} // namespace

bool CanWhiteQueenTakeFileToField(const TChessboard& board, int file, int rank, int queen)
{
    return CanQueenTakeLine(board, file, rank, SquareFile(queen), SquareRank(queen), [](int x, int y) { return MakeSquare(x, y); });
}

bool CanWhiteQueenTakeRankToField(const TChessboard& board, int file, int rank, int queen)
{
    return CanQueenTakeLine(board, rank, file, SquareRank(queen), SquareFile(queen), [](int x, int y) { return MakeSquare(y, x); });
}

u8 GetLineObstacleCost(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    // One routine rates lines: the rating that starts on its from field, started one step further on.
    if (fromFile == toFile && fromRank == toRank) return 0;
    return RatePathBetweenFields(board, fromFile + Sign(toFile - fromFile), fromRank + Sign(toRank - fromRank), toFile, toRank);
}
