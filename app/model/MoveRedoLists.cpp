#include "app/model/MoveRedoLists.h"

#include <cstring>

#include "app/model/MoveEntry.h"
#include "app/model/MovesListLayout.h"
#include "core/MoveText.h"
#include "search/boardtests/StalemateTests.h"

std::map<int32_t, TRedoMoveList> RedoMoveLists;

namespace {
TCurrentRedoProblemQuery CurrentRedoProblemQuery = nullptr;
}

void SetCurrentRedoProblemQuery(TCurrentRedoProblemQuery query) { CurrentRedoProblemQuery = query; }

TRedoMoveList& GetRedoMoveList(int32_t problemId)
{
    if (problemId == -1 && CurrentRedoProblemQuery) problemId = CurrentRedoProblemQuery();
    return RedoMoveLists[problemId];
}

uint32_t MoveToU32(const TMove& move)
{
    uint32_t value = 0;
    std::memcpy(&value, &move, sizeof value);
    return value;
}

TMove U32ToMove(uint32_t value)
{
    TMove move{};
    std::memcpy(&move, &value, sizeof move);
    return move;
}

TRedoMove GetLastMoveString(const TChessboard& board)
{
    TRedoMove redo;
    // All four bytes of the last move, the en-passant flag in the fourth among them: the readers of the redo
    // list compare squares and promotion only, and a redone move is made from those alone.
    redo.Move = board.LastMove;
    const TMove& m = board.LastMove;
    u8 figure = board.Fields[m.To & 63];
    bool capture = false;
    if (board.Parent) {
        figure = board.Parent->Fields[m.From & 63];
        capture = board.Parent->Fields[m.To & 63] != 0 ||
                  (FigureType(figure) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To));
    }
    char text[16] = {};
    Move2String(redo.Move, text, figure, capture);
    redo.Text = text;
    return redo;
}

std::string MadeMoveCellText(const TChessboard& board, bool bLast, bool bSolving)
{
    const int check = GetCheckKind(board);
    TMadeMoveMarkInput mark;
    mark.bLatestAndLastCell = bLast;
    mark.bSolving = bSolving;
    mark.bCheck = check != 0;
    mark.bDoubleCheck = check == 2;
    // The mate and stalemate tests only for the one cell that can show them.
    if (bLast && !bSolving && check != 0) mark.bMated = GetMateKind(board, false) != 0;
    if (bLast && !board.IsWhiteToMove() && check == 0) mark.bBlackStalemated = IsBlackStalemated(board);
    return GetLastMoveString(board).Text + MadeMoveMark(mark);
}

std::string RedoMoveCellText(const TRedoMove& entry) { return GetMoveRecordText(entry); }

void UpdateRedoMovesAfterMove(uint32_t move, int32_t problemId)
{
    TRedoMoveList& list = GetRedoMoveList(problemId);
    if (list.empty()) return;
    const TMove made = U32ToMove(move);
    const TMove& next = list.back().Move;
    if (next.From == made.From && next.To == made.To && next.PromotionType() == made.PromotionType())
        list.pop_back();
    else
        list.clear();
}
