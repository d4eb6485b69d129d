// Whether a white rook or queen can take control of a line next to the black king: through the one unit
// that stands on its own line towards the square, or by one move onto that line whose square Black cannot
// take.
#include "search/kingwalks/WhiteMajorFileControl.h"

#include "core/AttacksInternal.h"
#include "search/boardtests/OffLineMoves.h"

namespace {

// `fileCase`: the line is file `line` and `target` the rank of the square on it; otherwise the line is rank
// `line` and `target` the file. Coordinates "along" run on the line, "across" between lines.
bool CanControlLine(const TChessboard& b, bool fileCase, int line, int target, int major)
{
    const auto square = [fileCase](int across, int along) { return fileCase ? MakeSquare(across, along) : MakeSquare(along, across); };
    const auto pathEmpty = [&b](int from, int to) {
        return from == to || AttackScan::IsPathEmpty(b, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to));
    };
    const int across = fileCase ? SquareFile(major) : SquareRank(major);
    const int along = fileCase ? SquareRank(major) : SquareFile(major);
    const int goal = square(line, target);
    const int king = b.WhiteKingSquare();
    if (across == line) {
        // On the line already: exactly one unit between, a white one (it can step aside) or a black one the
        // figure takes without Black taking back.
        if (along == target) return false;
        const int step = target > along ? 1 : -1;
        int blocker = -1, count = 0;
        for (int a = along + step; a != target; a += step)
            if (b.Fields[square(line, a)] != EMPTY) {
                blocker = square(line, a);
                ++count;
            }
        if (count != 1) return false;
        const u8 unit = b.Fields[blocker];
        if (IsWhiteFigure(unit)) return true;
        return !IsMoveBlockedByPin(b, major, king, blocker, true) &&
               !b.IsFieldAttackedByBlackWithoutFigure(SquareFile(blocker), SquareRank(blocker), major);
    }
    // One move along its own cross line onto the line.
    const int stop = square(line, along);
    if (pathEmpty(major, stop) && pathEmpty(stop, goal) && !IsWhiteFigure(b.Fields[stop]) &&
        !IsMoveBlockedByPin(b, major, king, stop, true) && !b.IsFieldAttackedByBlackExceptKing(SquareFile(stop), SquareRank(stop)))
        return true;
    // A queen's diagonal move onto the line.
    if (b.Fields[major] != WQUEEN) return false;
    const int d = AbsInt(across - line);
    for (const int a : {along + d, along - d}) {
        if (a < 0 || a > 7) continue;
        const int s = square(line, a);
        if (pathEmpty(major, s) && pathEmpty(s, goal) && !IsWhiteFigure(b.Fields[s]) && !b.IsFieldAttackedByBlack(SquareFile(s), SquareRank(s)))
            return true;
    }
    return false;
}

} // namespace

bool CanWhiteMajorControlFileNearBlackKing(const TChessboard& board, int file, int rank, int major)
{
    return CanControlLine(board, true, file, rank, major);
}

bool CanWhiteMajorControlRankNearBlackKing(const TChessboard& board, int file, int rank, int major)
{
    return CanControlLine(board, false, rank, file, major);
}
