// White bishop activity tests.
#include "search/figuretraps/BishopActivityTests.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/boardtests/EvaluatorBoardTests.h"

// Judges a bishop's activity without changing the board. The zone test counts the diagonal steps
// to an area clipped at the board edges and asks whether the squares before it are empty, ignoring
// pins. The two step tests share one template over the four diagonal neighbours, whose flag
// narrows the targets to the centre and adds a shortcut beside the black king.
u8 CanBishopReachZoneAroundField(const TChessboard& board, u8 from, u8 centre)
{
    const int f = SquareFile(from), r = SquareRank(from), cf = SquareFile(centre), cr = SquareRank(centre);
    const int fmin = std::max(cf - 3, 0), fmax = std::min(cf + 3, 7), rmin = std::max(cr - 3, 0), rmax = std::min(cr + 3, 7);
    const int fileGap = f < fmin ? fmin - f : (f > fmax ? f - fmax : 0);
    const int rankGap = r < rmin ? rmin - r : (r > rmax ? r - rmax : 0);
    // A diagonal step changes file and rank by one each, so the larger gap gives the steps needed.
    // From a1 with centre g7 the zone starts at d4, both gaps are 3, and b2 and c3 must be empty;
    // what stands on d4 is not examined.
    const int d = std::max(fileGap, rankGap);
    if (d < 2) return 1;
    // The d - 1 squares from the bishop in the direction are on the board and empty.
    auto ray = [&](int sf, int sr) -> u8 {
        const i8 x = (i8)f, y = (i8)r, n = (i8)(d - 1);
        if (sf > 0) return sr > 0 ? AreDiagonalSquaresEmptyUpRight(board, x, y, n) : AreDiagonalSquaresEmptyDownRight(board, x, y, n);
        return sr > 0 ? AreDiagonalSquaresEmptyUpLeft(board, x, y, n) : AreDiagonalSquaresEmptyDownLeft(board, x, y, n);
    };
    const int a = AbsInt(rmin - r), b = AbsInt(fmin - f), c = AbsInt(rmax - r), e = AbsInt(fmax - f);
    auto x = [](int p, int q) { return AbsInt(p - q); };
    // The file gap is 0 here, so d is the rank gap and the bishop stands at least two ranks below
    // or above the zone.
    if (f > fmin + 1 && f < fmax - 1) {
        if (r < rmax - 1) {
            if (x(a, e) < 4 && ray(1, 1)) return 1;
            return x(a, b) > 3 ? 0 : ray(-1, 1);
        }
        if (x(c, e) < 4 && ray(1, -1)) return 1;
        return x(c, b) > 3 ? 0 : ray(-1, -1);
    }
    if (f > fmin + 1) {
        if (r <= rmin + 1) return x(a, e) > 3 ? 0 : ray(-1, 1);
        if (r >= rmax - 1) return x(c, e) > 3 ? 0 : ray(-1, -1);
        if (x(c, e) < 4 && ray(-1, 1)) return 1;
        return x(a, e) > 3 ? 0 : ray(-1, -1);
    }
    if (r <= rmin + 1) return x(a, b) > 3 ? 0 : ray(1, 1);
    if (r >= rmax - 1) return x(c, b) > 3 ? 0 : ray(1, -1);
    if (x(c, b) < 4 && ray(1, 1)) return 1;
    return x(a, b) > 3 ? 0 : ray(1, -1);
}

namespace {

template <bool Central>
bool HasDiagonalStep(const TChessboard& board, u8 field)
{
    if (field > 63) return false;
    // Any code other than a white bishop is treated as Black's in the occupancy and pin tests.
    const bool white = board.Fields[field] == WBISHOP;
    const int f = SquareFile(field), r = SquareRank(field);
    constexpr int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& step : steps) {
        const int nf = f + step[0], nr = r + step[1];
        if (!IsOnBoard(nf, nr)) continue;
        // This comes first because a square beside the black king counts even if occupied, near
        // the edge or barred by a pin.
        if (Central && KingDistance(nf, nr, board.BlackKingFile, board.BlackKingRank) == 1) return true;
        const bool outside = Central ? (EdgeDistance[nf] < 2 || EdgeDistance[nr] < 2) : (EdgeDistance[nf] == 0 || EdgeDistance[nr] == 0);
        if (outside) continue;
        const u8 code = board.Fields[MakeSquare(nf, nr)];
        if (white ? IsWhiteFigure(code) : IsBlackFigure(code)) continue;
        if (MayFigureLeaveForPinLine(board, white, field, MakeSquare(nf, nr))) return true;
    }
    return false;
}

} // namespace

bool HasCentralDiagonalStep(const TChessboard& board, u8 field) { return HasDiagonalStep<true>(board, field); }
// From a2, an empty b3 passes here if no pin forbids it, but is too near the edge for the central
// test.
bool HasInnerDiagonalStep(const TChessboard& board, u8 field) { return HasDiagonalStep<false>(board, field); }
