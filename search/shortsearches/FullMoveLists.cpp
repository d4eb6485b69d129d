#include "core/BoardQueries.h"
#include "search/shortsearches/FullMoveLists.h"

#include "core/PlyStack.h"
#include "core/AttacksGeometry.h"

u8 GenerateFullWhiteMoveList(const TChessboard& board, TMove* out)
{
    if (board.WhiteKingChecker >= 0) return board.GenerateWhiteCheckEvasions(out);
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteFigure(board.Fields[sq])) n += board.GenerateWhiteFigureMoves(sq, out + n);
    return (u8)n;
}

u8 GenerateFullBlackMoveList(const TChessboard& board, TMove* out)
{
    if (board.BlackKingChecker >= 0) return board.GenerateBlackCheckEvasions(out);
    int n = 0;
    // The figures in the order of their squares.
    for (u64 black = BlackFigureSquares(board.Fields); black; black &= black - 1)
        n += GenerateBlackFigureMoves(board, std::countr_zero(black), out + n);
    return (u8)n;
}

// Black's legal replies to the child each leave a position `next` accepts (at least one reply), or there
// is none and Black is in check. `stalemate` is set when there is none out of check. The replies are
// played in the ply-stack slot below the child.
bool AreAllRepliesAnswered(TChessboard& child, bool (*next)(TChessboard&), bool& stalemate)
{
    stalemate = false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(child, replies);
    bool anyReply = false;
    TChessboard& reply = *child.PlyStack->ChildSlot(child.PliesLeft);
    for (int j = 0; j < n; ++j) {
        reply = child;
        reply.Parent = &child;
        const i8 made = reply.MakeBlackMove(&replies[j], false);
        if (made == 0) continue;
        if (made < 0) return false;
        anyReply = true;
        if (!next(reply)) return false;
    }
    if (anyReply) return true;
    stalemate = child.BlackKingChecker < 0;
    return !stalemate;
}
