/*
 * Keeps a redo list per problem and packs moves into 32-bit values and back. GetRedoMoveList
 * resolves -1 through the installed query, and UpdateRedoMovesAfterMove works on the list it
 * returns.
 */
#include "app/variants/MoveRedoLists.h"

#include <cstring>

#include "core/MoveText.h"

std::map<int32_t, TRedoMoveList> RedoMoveLists;

namespace {
TCurrentRedoProblemQuery CurrentRedoProblemQuery = nullptr;
}

void SetCurrentRedoProblemQuery(TCurrentRedoProblemQuery query) { CurrentRedoProblemQuery = query; }

TRedoMoveList& GetRedoMoveList(int32_t problemId)
{
    if (problemId == -1 && CurrentRedoProblemQuery) problemId = CurrentRedoProblemQuery();
    // Without a query, -1 itself serves as the key. The reference stays valid when lists of other
    // problems are added.
    return RedoMoveLists[problemId];
}

uint32_t MoveToU32(const TMove& move)
{
    // Starts at zero so that bytes TMove does not fill have a fixed value.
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
    redo.Move = board.LastMove;
    redo.Move.SortKey = 0;
    const TMove& m = board.LastMove;
    // Without a parent, the figure on the target square is used and no capture is reported.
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

void UpdateRedoMovesAfterMove(uint32_t move, int32_t problemId)
{
    TRedoMoveList& list = GetRedoMoveList(problemId);
    if (list.empty()) return;
    const TMove made = U32ToMove(move);
    const TMove& next = list.back().Move;
    // SortKey is left out of the comparison, as it is no part of the move played.
    if (next.From == made.From && next.To == made.To && next.PromotionType() == made.PromotionType())
        list.pop_back();
    else
        list.clear();
}
