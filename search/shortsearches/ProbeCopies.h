// The short-search helpers most probes share: the reply lists of a node, the figure values and the visit of
// Black's legal replies (made on the board's child slot, CopyIntoChildSlot of core/PlyStack.h).
#pragma once
#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"

// Black's replies: the check evasions when in check, else every black figure's moves a1 to h8
// (pseudo-legal; the move maker's legality test sorts them out).
inline u8 GenerateBlackReplies(const TChessboard& board, TMove* out)
{
    if (board.BlackKingChecker >= 0) return board.GenerateBlackCheckEvasions(out);
    int count = 0;
    for (int sq = 0; sq < 64 && count <= LastFigureListStart; ++sq)
        if (IsBlackFigure(board.Fields[sq])) count += GenerateBlackFigureMoves(board, sq, out + count);
    return (u8)count;
}

// White's moves: the check evasions when in check, else every white figure's moves a1 to h8.
inline u8 GenerateWhiteReplies(const TChessboard& board, TMove* out)
{
    if (board.WhiteKingChecker >= 0) return board.GenerateWhiteCheckEvasions(out);
    int count = 0;
    for (int sq = 0; sq < 64 && count <= LastFigureListStart; ++sq)
        if (IsWhiteFigure(board.Fields[sq])) count += board.GenerateWhiteFigureMoves(sq, out + count);
    return (u8)count;
}

// Value of a figure by its type: empty 0, pawn 1, knight and bishop 3, rook 5, queen 9, king 10.
inline int FigureValue(u8 code) { return (code & 31) <= 16 ? FigureValueByType[code & 31] : 0; }

// Visits Black's legal replies; a negative result ends with false, as does the visitor's false.
// Returns whether every reply passed, with `anyLegal` telling whether one existed. The replies are
// the whole-side list, made on the board's child slot in turn; the visitor sees the child.
template <typename Visit>
inline bool EveryLegalBlackReply(TChessboard& board, bool& anyLegal, Visit visit)
{
    anyLegal = false;
    TMove replies[MaxMovesPerPosition]{};
    const u8 n = GenerateFullBlackMoveList(board, replies);
    for (int i = 0; i < n; ++i) {
        TMove m = replies[i];
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return false;
        anyLegal = true;
        if (!visit(child)) return false;
    }
    return true;
}
