// The promoted-figure and king-guard tests.
#include "search/boardmeasures/KingGuardTests.h"

#include "search/boardtests/LineOfPlayTracing.h"

namespace {

// The Black moves the walk looks at beyond the board's own: 33 boards, every second one up the line.
constexpr int PromotionWalkBoards = 33;

} // namespace

bool IsFigureFromBlackPawnBounded(const TChessboard& board, int square)
{
    return FindBlackPawnMoveBoard(board, square, PromotionWalkBoards) != nullptr;
}

u8 CountBlackDefendersAroundKing(const TChessboard& board)
{
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
            if (f < 0 || f > 7 || r < 0 || r > 7) continue;
            u8 list[32];
            const u8 n = board.ListBlackFiguresAttackingFieldExceptKing(f, r, list);
            for (int i = 0; i < n; ++i)
                if (board.Fields[list[i] & 63] != BPAWN) ++count;
        }
    return (u8)count;
}
