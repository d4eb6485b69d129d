#include "search/boardmeasures/ShutInFigures.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

// Apart from the other shut-in tests: it asks the board's squares only. (The window's mate classification has
// a pin test of its own, for which a pawn that can still step along the line is not pinned.)
u8 FindBlackFigurePinnedByWhiteFigure(const TChessboard& b, int s)
{
    if (s < 0 || s > 63) return 0;
    const int f = SquareFile(s), r = SquareRank(s), kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!AreOnOneLine(f, r, kf, kr) || (f == kf && r == kr)) return 0;
    const bool diagonal = f != kf && r != kr;
    const u8 code = b.Fields[s];
    if (!(diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code))) return 0;
    const int df = Sign(kf - f), dr = Sign(kr - r);
    int x = f + df, y = r + dr;
    while ((x != kf || y != kr) && b.Fields[MakeSquare(x, y)] == EMPTY) x += df, y += dr;
    if (x == kf && y == kr) return 0;
    const int pinned = MakeSquare(x, y);
    const u8 figure = b.Fields[pinned];
    if (!IsBlackFigure(figure) || (diagonal ? IsBlackDiagonalSlider(figure) : IsBlackLineSlider(figure))) return 0;
    return IsLineBetweenEmpty(b.Fields, x, y, kf, kr) || KingDistance(x, y, kf, kr) == 1 ? (u8)pinned : 0;
}
