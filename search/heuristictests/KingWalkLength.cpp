#include "search/heuristictests/KingWalkLength.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

namespace {

// A square the walking king may step on: no figure of its own side there, and the other side does not
// attack it once the king has left its start square (so that squares behind the king on a line count).
bool IsWalkSquare(const TChessboard& lifted, int square, bool whiteKing)
{
    const u8 code = lifted.Fields[square];
    const int f = SquareFile(square), r = SquareRank(square);
    if (whiteKing) return !IsWhiteFigure(code) && !lifted.IsFieldAttackedByBlack(f, r);
    return !IsBlackFigure(code) && !IsFieldAttackedByWhite(lifted, f, r);
}

}  // namespace

u8 GetKingWalkLengthToField(const TChessboard& board, u8 from, u8 to, u8* path)
{
    if (from > 63 || to > 63) return NoSquare;
    // The walker is the king on the start square; the move preparation also walks the white king.
    const bool whiteKing = board.Fields[from] == WKING;
    TChessboard lifted = board;
    if (FigureType(board.Fields[from]) == FT_KING) lifted.Fields[from] = EMPTY;
    // Breadth first: a shortest walk never comes back next to one of its earlier squares.
    u8 distance[64], previous[64], queue[64];
    for (int i = 0; i < 64; ++i) distance[i] = NoSquare;
    int head = 0, tail = 0;
    distance[from] = 0;
    previous[from] = from;
    queue[tail++] = from;
    int end = -1;
    while (head < tail && end < 0) {
        const int sq = queue[head++];
        if (KingDistance(sq, to) == 1) {
            end = sq;
            break;
        }
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(sq) + df, r = SquareRank(sq) + dr;
                if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
                const int next = MakeSquare(f, r);
                if (next == to || distance[next] != NoSquare || !IsWalkSquare(lifted, next, whiteKing)) continue;
                distance[next] = (u8)(distance[sq] + 1);
                previous[next] = (u8)sq;
                queue[tail++] = (u8)next;
            }
    }
    if (end < 0) return NoSquare;
    const u8 length = distance[end];
    if (path) {
        for (int sq = end, i = length; i >= 0; sq = previous[sq], --i) path[i] = (u8)sq;
    }
    return length;
}
