// Whether a black unit attacks a square of the file above a rank is the move preparation's
// IsFileAboveAttackedByBlack (search/shortsearches/EvaluatorScoringPredicates.h).
#include "search/boardtests/OffLineMoves.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/boardtests/BlockedWhiteFigures.h"

namespace {

template <bool White>
bool IsOwn(u8 code)
{
    return White ? IsWhiteFigure(code) : IsBlackFigure(code);
}

// Tells whether the man on the square has a step that leaves the line (dx, dy) through it. The
// direction must be given in unit steps, because it is compared with steps of -1, 0 and 1. A
// square without a man of the chosen side answers false.
template <bool White>
bool CanFigureMoveOffLine(const TChessboard& b, int f, int r, int dx, int dy)
{
    if (!IsOnBoard(f, r)) return false;
    const int from = MakeSquare(f, r);
    const u8 code = b.Fields[from];
    if (!IsOwn<White>(code)) return false;
    // Both ways along the line count as staying on it: for (1, 1) the steps (1, 1) and (-1, -1)
    // are excluded.
    auto alongLine = [&](int sx, int sy) { return (sx == dx && sy == dy) || (sx == -dx && sy == -dy); };
    auto allowed = [&](int to) { return PassesFreeMoveTest<White>(b, from, to); };
    switch (FigureType(code)) {
    case FT_KING: {
        // The king is lifted from a copy so that he does not shield the squares behind him: with a
        // king on e4 and an enemy rook on a4, f4 must count as attacked. The tracked figure
        // squares are switched off because the copy's board was changed by hand.
        TChessboard lifted = b;
        lifted.Fields[from] = EMPTY;
        lifted.FigureFieldsValid = 0;
        for (int sx = -1; sx <= 1; ++sx)
            for (int sy = -1; sy <= 1; ++sy) {
                const int x = f + sx, y = r + sy;
                if ((sx == 0 && sy == 0) || alongLine(sx, sy) || !IsOnBoard(x, y) || IsOwn<White>(b.Fields[MakeSquare(x, y)])) continue;
                const bool attacked = White ? lifted.IsFieldAttackedByBlack(x, y) : lifted.IsFieldAttackedByWhiteByScan(x, y);
                if (!attacked) return true;
            }
        return false;
    }
    case FT_PAWN: {
        const int forward = White ? 1 : -1, y = r + forward;
        if (y < 0 || y > 7) return false;
        // A push stays on the file, so it leaves the line only when the line is not a file.
        if (dx != 0 && b.Fields[MakeSquare(f, y)] == EMPTY && allowed(MakeSquare(f, y))) return true;
        for (int side : {-1, 1}) {
            const int x = f + side;
            // On a diagonal line one of the two captures may run along it: for (1, 1) a white
            // pawn's capture toward the higher file is excluded and the other still counts.
            if (x < 0 || x > 7 || alongLine(side, forward)) continue;
            const u8 target = b.Fields[MakeSquare(x, y)];
            if ((White ? IsBlackFigure(target) : IsWhiteFigure(target)) && allowed(MakeSquare(x, y))) return true;
        }
        return false;
    }
    // A knight's jump never ends on a rank, file or diagonal through its own square, so the
    // direction need not be passed on.
    case FT_KNIGHT:
        return White ? CanWhiteKnightMove(b, f, r) : CanBlackKnightMove(b, f, r);
    case FT_BISHOP:
    case FT_ROOK:
    case FT_QUEEN:
        for (int sx = -1; sx <= 1; ++sx)
            for (int sy = -1; sy <= 1; ++sy) {
                const bool diagonal = sx != 0 && sy != 0;
                // The queen carries both the bishop and the rook bit, so this one test admits
                // eight directions for her and four for the others. Only the adjacent square is
                // tried, since an own man there closes the whole direction.
                if ((sx == 0 && sy == 0) || !(code & (diagonal ? FT_BISHOP : FT_ROOK)) || alongLine(sx, sy)) continue;
                const int x = f + sx, y = r + sy;
                if (IsOnBoard(x, y) && !IsOwn<White>(b.Fields[MakeSquare(x, y)]) && allowed(MakeSquare(x, y))) return true;
            }
        return false;
    default:
        return false;
    }
}

// The coordinate range of the box: between the two, or one either side when they are equal.
void BoxRange(int a, int b, int& lo, int& hi)
{
    // Equal coordinates would give a box one square wide, so it is widened within the board: 3 and
    // 3 give 2 to 4, 0 and 0 give 0 to 1, while 5 and 2 give 2 to 5.
    if (a == b) {
        lo = a > 0 ? a - 1 : 0;
        hi = a < 7 ? a + 1 : 7;
    } else {
        lo = a < b ? a : b;
        hi = a < b ? b : a;
    }
}

} // namespace

bool CanWhiteFigureMoveOffLine(const TChessboard& b, int file, int rank, int dx, int dy)
{
    return CanFigureMoveOffLine<true>(b, file, rank, dx, dy);
}

bool CanBlackFigureMoveOffLine(const TChessboard& b, int file, int rank, int dx, int dy)
{
    return CanFigureMoveOffLine<false>(b, file, rank, dx, dy);
}

// The given rank itself is not looked at: rank 3 checks ranks 0 to 2, and rank 0 answers false.
bool IsWhitePawnBelowOnFile(const TChessboard& b, int file, int rank)
{
    for (int r = 0; r < rank && r < 8; ++r)
        if (b.Fields[MakeSquare(file, r)] == WPAWN) return true;
    return false;
}

bool IsBlackPawnAboveOnFile(const TChessboard& b, int file, int rank)
{
    // A negative rank starts the scan at the bottom of the board. It ends at rank 6 because no
    // black pawn can stand on rank 7.
    for (int r = rank + 1 < 0 ? 0 : rank + 1; r <= 6; ++r)
        if (b.Fields[MakeSquare(file, r)] == BPAWN) return true;
    return false;
}

// Scans file by file from the lowest rank and returns the first square that qualifies, leaving out
// the two given squares. For a1 and c1 the ranks widen to 0 and 1, so the order is a2, b1, b2, c2.
// Occupied squares are not skipped, so a caller needing an empty one must check that itself.
u8 FindFieldNotAttackedByBlackInBox(const TChessboard& b, int a, int c)
{
    int fileLo, fileHi, rankLo, rankHi;
    BoxRange(SquareFile(a), SquareFile(c), fileLo, fileHi);
    BoxRange(SquareRank(a), SquareRank(c), rankLo, rankHi);
    for (int f = fileLo; f <= fileHi; ++f)
        for (int r = rankLo; r <= rankHi; ++r) {
            const int sq = MakeSquare(f, r);
            if (sq != a && sq != c && !b.IsFieldAttackedByBlack(f, r)) return (u8)sq;
        }
    return NoSquare;
}

// The unnamed third parameter is ignored; `white` selects the side whose pin is tested.
bool IsMoveBlockedByPin(const TChessboard& board, int from, int, int to, bool white)
{
    // The core's pin test takes the same steps: off every king line, on an edge the king does not
    // share, along the king line, and only then the scan for a pinning slider.
    return white ? AttackScan::MoveBreaksPin<true>(board, from, to) : AttackScan::MoveBreaksPin<false>(board, from, to);
}

