// Small steps the quick mate tests of the position test share.
#pragma once
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/shortsearches/MateInTwo.h"

// A copy of `board` with its plies remaining cut to `plies`, in the slot in which the board builds its
// child, standing in for the board (same parent). The board itself when it has no more plies than that.
inline TChessboard& CappedCopy(TChessboard& board, u16 plies)
{
    if (board.PliesLeft <= plies) return board;
    TChessboard& copy = *board.PlyStack->ChildSlot(board.PliesLeft);
    if (&copy != &board) copy = board;
    copy.PliesLeft = plies;
    return copy;
}

// White (to move) mates in one or, with more than one ply left, in two (asked at three plies at most).
inline bool HasWhiteMateWithinTwoMoves(TChessboard& board)
{
    if (board.PliesLeft < 1) return false;
    if (board.PliesLeft == 1) return board.HasWhiteMateInOne();
    return HasWhiteMateInTwo(CappedCopy(board, 3));
}

// A White queen promotion that Black cannot simply take: no black figure but the king attacks the queen,
// and next to the black king White still covers it with the king lifted off the board.
inline bool IsSafeQueenPromotion(TChessboard& child, const TMove& m)
{
    if (m.PromotionType() != 12) return false;
    const int f = SquareFile(m.To), r = SquareRank(m.To);
    if (std::max(std::abs(f - child.BlackKingFile), std::abs(r - child.BlackKingRank)) == 1) {
        const int king = child.BlackKingSquare();
        child.Fields[king] = EMPTY;
        const bool covered = child.IsFieldAttackedByWhiteByScan(f, r);
        child.Fields[king] = BKING;
        if (!covered) return false;
    }
    u8 taker = 0;
    return !child.FindBlackAttackerOfFieldExceptKing(f, r, &taker);
}
