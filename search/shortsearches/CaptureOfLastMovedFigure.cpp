/*
 * Tries White's captures, the king's included, on the square where Black's last move ended. Each
 * is played in the board's child slot, and the first whose position the reply probe answers with a
 * value above zero decides the result.
 */
#include "search/shortsearches/CaptureOfLastMovedFigure.h"

#include "core/PlyStack.h"
#include "search/boardfacts/Attackers.h"
#include "search/shortsearches/GlobalRegisterReplyProbes.h"

bool HasGlobalRegisterMateByLastMovedPiece(TChessboard& board, int maxMen)
{
    if (board.PliesLeft == 1 || !board.PlyStack) return false;
    // The added 1 is the king, so with a limit of 7, four white and three black men, kings
    // included, are still probed.
    const u8 white = (u8)(board.WhiteQueens + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights +
                          board.WhitePawns + 1);
    const u8 black = (u8)(board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights +
                          board.BlackPawns + 1);
    if (white + black > maxMen) return false;
    TMove captures[MaxMovesPerPosition];
    const u8 count = ListWhiteCapturesOnFieldWithKing(board, board.LastMove.To & 63, captures);
    for (u8 i = 0; i < count; ++i) {
        // Each capture reuses the same slot, so the full copy has to come before the move to wipe
        // out the previous try.
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove move = captures[i];
        if (!child.MakeWhiteMove(&move)) continue;  // refused (an active heuristic, say): try the next capture
        if (ProbeBlackRepliesInGlobalRegister(child) > 0) return true;
    }
    return false;
}
