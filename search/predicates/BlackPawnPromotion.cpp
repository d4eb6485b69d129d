/*
 * Rules out impossible steps on the given board, then plays the promotion on a copy to see whether
 * White can take the queen.
 */
#include "search/predicates/BlackPawnPromotion.h"

#include "core/BoardQueries.h"
#include "search/predicates/AttackAndReach.h"

TPromotionGain EvaluateBlackPawnPromotion(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    if (toRank != 0 || board.Fields[from] != BPAWN) return {0, 0};
    if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != to) return {0, 0};
    if (IsPinnedForCapture(board, false, from, to)) return {0, 0};
    TChessboard after = board;
    // The pawn's old square must be empty: after e2-e1 a white rook on e5 can reach e1 through e2.
    after.Fields[from] = EMPTY;
    after.Fields[to] = BQUEEN;
    after.FigureFieldsValid = 0;
    if (CanWhiteCaptureOnField(after, toFile, toRank)) return {0, 0};
    return {1, 8};
}
