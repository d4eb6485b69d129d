// Mate in at most two moves for White by plain exhaustive play: every White move, every Black
// reply, then the mate-in-one test. (The core search will answer this faster with its register.)
#include "search/shortsearches/MateInTwo.h"

#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"

namespace {

// Black's pseudo-legal replies: the check evasions in check, else every figure's moves.
u8 GenerateBlackReplies(const TChessboard& b, TMove* out)
{
    if (b.BlackKingChecker >= 0) return b.GenerateBlackCheckEvasions(out);
    u8 n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(b.Fields[sq])) n = (u8)(n + GenerateBlackFigureMoves(b, sq, out + n));
    return n;
}

u8 GenerateWhiteMoves(const TChessboard& b, TMove* out)
{
    if (b.WhiteKingChecker >= 0) return b.GenerateWhiteCheckEvasions(out);
    u8 n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteFigure(b.Fields[sq])) n = (u8)(n + b.GenerateWhiteFigureMoves(sq, out + n));
    return n;
}

} // namespace

bool HasWhiteMateInTwo(TChessboard& board)
{
    if (board.HasWhiteMateInOne()) return true;
    // Two White moves need three plies and three free slots below this board: below three plies only the
    // mate in one answers, since a mate in two found there would be a mate longer than the board's depth.
    if (board.PliesLeft < 3 || !board.PlyStack) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhiteMoves(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        *child = board;
        child->Parent = &board;
        if (!child->MakeWhiteMove(&moves[i])) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 m = GenerateBlackReplies(*child, replies);
        bool anyReply = false, refuted = false;
        for (int j = 0; j < m && !refuted; ++j) {
            TChessboard* grandchild = board.PlyStack->ChildSlot(child->PliesLeft);
            *grandchild = *child;
            grandchild->Parent = child;
            const i8 result = grandchild->MakeBlackMove(&replies[j], false);
            if (result == 0) continue;
            anyReply = true;
            refuted = result < 0 || !grandchild->HasWhiteMateInOne();
        }
        if (anyReply && !refuted) return true;
    }
    return false;
}
