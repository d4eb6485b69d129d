#include "search/boardfacts/BlackKnightBox.h"

#include "core/AttacksGeometry.h"

// Every jump square on the board holds a black figure other than the king: an empty square, a white unit or
// the black king opens the box.
bool IsBlackKnightBoxedIn(const TChessboard& board, int file, int rank)
{
    static constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& j : kJumps) {
        const int f = file + j[0], r = rank + j[1];
        if (!IsOnBoard(f, r)) continue;
        const u8 unit = board.Fields[MakeSquare(f, r)];
        if (!IsBlackFigure(unit) || unit == BKING) return false;
    }
    return true;
}
