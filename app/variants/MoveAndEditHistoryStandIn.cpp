// Stand-ins for the move and edit history until the board editing comes: the redo list and take-back work
// as the variant display needs them; the edit history keeps nothing yet.
#include "app/variants/MoveAndEditHistory.h"

#include <cstring>

#include "app/window/MenuState.h"
#include "app/window/ProblemDisplay.h"
#include "core/BoardQueries.h"
#include "core/MoveText.h"
#include "solving/StatusText.h"

std::map<int32_t, std::vector<TRedoMove>> RedoMoveLists;

// Does nothing at the problem's start board or at a board without a parent. The move is put on the
// redo list before the parent is shown, and the displayed board's own list entry goes last, ready
// to be redone first.
void TakeBackMove(bool bClearStatus, bool bNoTablebaseLookup)
{
    if (!CurrentProblem || !DisplayedChessboard || DisplayedChessboard == CurrentProblem->StartBoard) return;
    const TChessboard* board = DisplayedChessboard;
    if (!board->Parent) return;
    const TChessboard& parent = *board->Parent;
    // The figure and the capture are read from the position before the move; the mask keeps the
    // index within 0 to 63. A pawn that changes file onto an empty square, such as 36 to 43 (files
    // 4 and 3), is an en passant capture.
    const u8 figure = parent.Fields[board->LastMove.From & 63];
    const bool capture = parent.Fields[board->LastMove.To & 63] != EMPTY ||
                         ((figure & FT_TYPE_MASK) == FT_PAWN && (board->LastMove.From & 7) != (board->LastMove.To & 7));
    char text[16] = {};
    Move2String(board->LastMove, text, figure, capture);
    RedoMoveLists[CurrentProblem->Id].push_back({board->LastMove, text});
    SetDisplayedChessboard(board->Parent, false, bNoTablebaseLookup);
    if (bClearStatus) SetStatusText(L"");
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

// After taking back B and then A the list is B, A: playing A leaves B to redo, while a different
// move empties the list.
void UpdateRedoMovesAfterMove(uint32_t move, int32_t problemNumber)
{
    if (problemNumber < 0 && !CurrentProblem) return;
    std::vector<TRedoMove>& list = RedoMoveLists[problemNumber < 0 ? CurrentProblem->Id : problemNumber];
    TMove made;
    // The move arrives as raw bits, so TMove must not be larger than four bytes.
    std::memcpy(&made, &move, sizeof made);
    if (!list.empty() && IsSameMove(list.back().Move, made))
        list.pop_back();
    else
        list.clear();
}

// Keeps no edit history yet: "Undo last change" cannot restore the edit.
void RecordPositionEdit(TChessboard*, bool, const std::wstring*, const TVariantMap*) {}

bool IsVariantMovePlausible(const TChessboard& board, const TVariantMove& variantMove)
{
    const TMove move = variantMove.Move;
    // Checked before the squares are used as indexes into Fields.
    if (move.From > 63 || move.To > 63) return false;
    const bool white = board.IsWhiteToMove();
    const u8 code = board.Fields[move.From];
    if (white ? !IsWhiteFigure(code) : !IsBlackFigure(code)) return false;
    TMove moves[MaxMovesPerPosition];
    // Generating from the one square is enough, since a matching move must start there.
    const u8 count = white ? board.GenerateWhiteFigureMoves(move.From, moves) : GenerateBlackFigureMoves(board, move.From, moves);
    for (u8 i = 0; i < count; ++i)
        if (IsSameMove(moves[i], move)) return true;
    return false;
}
