#include "search/heuristictests/BishopMoveDistances.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

namespace {

constexpr int kDiagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// A square the travelling figure could stop on and go on from: White does not win it there (no cheaper
// taker, and a taker at all only when Black does not cover the square), and the white king beside it does
// not simply take it. `lifted` is the board without the travelling figure.
bool IsWaypointSafe(const TChessboard& lifted, int square, u8 figure)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const bool defended = lifted.IsFieldAttackedByBlack(f, r);
    if (KingDistance(square, lifted.WhiteKingSquare()) == 1 && !defended) return false;
    const u8 taker = GetCheapestWhiteAttackerCode(lifted, f, r);
    if (taker == 0) return true;
    if (!defended) return false;
    return FigureValueByType[FigureType(taker)] >= FigureValueByType[FigureType(figure)];
}

}  // namespace

void FillBlackBishopMoveDistances(const TChessboard& board, u8 map[64], const TFieldList<64>& firstWave, u8 target)
{
    if (target > 63) return;
    // Safety is judged with the travelling figure off its square: it no longer guards where it goes.
    TChessboard lifted = board;
    const u8 figure = board.Fields[target];
    if (IsBlackFigure(figure) && FigureType(figure) != FT_KING) lifted.Fields[target] = EMPTY;
    TFieldList<64> wave = firstWave;
    while (wave.Count > 0) {
        TFieldList<64> next;
        for (int i = 0; i < wave.Count; ++i) {
            const int from = wave.Fields[i];
            for (const auto& d : kDiagonals) {
                int f = SquareFile(from) + d[0], r = SquareRank(from) + d[1];
                for (; IsOnBoard(f, r); f += d[0], r += d[1]) {
                    const int sq = MakeSquare(f, r);
                    const u8 code = board.Fields[sq];
                    const bool isTarget = sq == target;
                    if (!isTarget && code != EMPTY && code != WKING) break;
                    if (map[sq] == NoSquare) {
                        map[sq] = (u8)(map[from] + 1);
                        if (!isTarget && code == EMPTY && IsWaypointSafe(lifted, sq, figure)) next.AddUnique((u8)sq);
                    }
                    if (isTarget) break;
                }
            }
        }
        wave = next;
    }
}
