#include "app/paint/MovesAndDetailsPaint.h"

#include <map>
#include <vector>

#include "platform/LanguageTexts.h"
#include "app/board/VariantMatching.h"
#include "app/paint/MovesListLayout.h"
#include "app/paint/PositionDetailsList.h"
#include "app/board/BoardCommands.h"
#include "app/board/EditHistory.h"
#include "app/board/MoveEntry.h"
#include "app/variants/MoveRedoLists.h"
#include "app/window/ProblemDisplay.h"
#include "core/MoveText.h"
#include "tablebase/TablebaseCache.h"

std::map<TCellRect, std::string> DetailsMoveCells;
int16_t MovesPanelRowHeight = 25;
uint16_t MovesPanelScroll = 0;
int16_t MovesPanelLastRow = 0;
int16_t MovesPanelLastColumn = 0;
uint16_t MovesPanelRedoCount = 0;
RECT MainVariantMarkRect{};

namespace {

void DrawCellText(HDC dc, const std::string& text, int left, int top, int right, int bottom, COLORREF colour)
{
    SetTextColor(dc, colour);
    RECT rect{left, top, right, bottom};
    DrawTextA(dc, text.c_str(), (int)text.size(), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

bool PaintDetailsList(HDC dc, const TChessboard& board)
{
    const auto answer = FindTablebaseCacheEntry(board);
    TTablebaseMoveTextMap map;
    if (!answer || !BuildTablebaseMoveTextMap(&*answer, map, board)) return false;
    const TDetailsList list = LayOutTablebaseDetails(map, board);
    for (const TDetailsCell& cell : list.Cells) {
        DrawCellText(dc, cell.MoveText + " " + cell.ValueText, cell.Left, cell.Top, cell.Right, cell.Bottom,
                     cell.Colour);
        DetailsMoveCells[{cell.Left, cell.Top, cell.Right, cell.Bottom}] = cell.MoveText;
    }
    if (list.bShowUnavailableNote) {
        SetTextColor(dc, RGB(0, 0, 0));
        RECT note{440, 130, 440 + 192, 130 + 32};
        DrawTextW(dc, Tr(TMsg::LastMoveDetailsUnavailable), -1, &note, DT_WORDBREAK | DT_NOPREFIX);
    }
    return true;
}

// The text of the move that led to the board, with "+" or "++" when it gives check.
std::string MadeMoveText(const TChessboard& board)
{
    const TChessboard& parent = *board.Parent;
    const TMove move = board.LastMove;
    const u8 figure = parent.Fields[move.From];
    const bool bCapture = parent.Fields[move.To] != 0 ||
                          ((figure & FT_TYPE_MASK) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To));
    char text[16] = {};
    Move2String(move, text, figure, bCapture);
    const i8 checker = board.IsWhiteToMove() ? board.WhiteKingChecker : board.BlackKingChecker;
    std::string result = text;
    if (checker == (i8)DoubleCheck) result += "++";
    else if (checker >= 0) result += "+";
    return result;
}

void PaintMovesList(HDC dc, const TChessboard& displayed, const TListsPaintState& state)
{
    TMovesListInput input;
    input.StipulationPlies = state.StipulationPlies;
    input.RootPlies = displayed.RootPliesLeft;
    input.PliesLeft = displayed.PliesLeft;
    input.bPositionSettingMode = state.bPositionSettingMode;
    // The stored variants colour the moves they agree with, the made ones and those "Redo move" replays.
    const std::vector<TRedoMove>* redo = nullptr;
    if (CurrentProblem) {
        const auto found = RedoMoveLists.find(CurrentProblem->Id);
        if (found != RedoMoveLists.end()) redo = &found->second;
        std::vector<TMove> redoMoves;
        if (redo)
            for (const TRedoMove& entry : *redo) redoMoves.push_back(entry.Move);
        input.RedoCount = (uint16_t)redoMoves.size();
        input.MainVariantAgreement = (int)CountMainVariantMovesInGame(*CurrentProblem, &displayed, redoMoves);
        input.BestVariantAgreement = (int)FindLongestMatchingVariant(*CurrentProblem, &displayed, redoMoves, nullptr);
        std::map<const TChessboard*, TVariantSet> leaving, following;
        std::map<std::string, TVariantSet> nextMoves;
        GroupVariantsAlongGame(*CurrentProblem, &displayed, leaving, following, nextMoves);
        input.bBranchingVariantsHere = nextMoves.size() >= 2;
    }
    const TMovesListLayout layout = LayOutMovesList(input);
    MovesPanelRowHeight = (int16_t)layout.RowHeight;
    MovesPanelRedoCount = (uint16_t)layout.KeptRedo;
    MovesPanelLastRow = (int16_t)layout.LastRow;
    MovesPanelLastColumn = (int16_t)layout.LastColumn;
    MovesPanelScroll = (uint16_t)layout.Scroll;
    MainVariantMarkRect = RECT{607, layout.MainVariantMarkTop, 622, layout.MainVariantMarkTop + 15};
    const TChessboard* board = &displayed;
    for (const TMovesListCell& cell : layout.Cells) {
        if (cell.bExtra) continue;  // the variants icon of the branching point is not drawn yet
        if (cell.bRedo) {
            if (redo && cell.RedoEntry >= 0 && cell.RedoEntry < (int)redo->size()) {
                if (!cell.NumberText.empty())
                    DrawCellText(dc, cell.NumberText, 440, cell.Top, 470, cell.Bottom, RGB(0, 0, 0));
                std::string text = (*redo)[cell.RedoEntry].Text;
                if (cell.bEllipsis) text += "...";
                DrawCellText(dc, text, cell.Left, cell.Top, cell.Right, cell.Bottom, cell.Colour);
            }
            continue;
        }
        if (!board || !board->Parent) break;
        if (!cell.NumberText.empty())
            DrawCellText(dc, cell.NumberText, 440, cell.Top, 470, cell.Bottom, RGB(0, 0, 0));
        std::string text = MadeMoveText(*board);
        if (cell.bEllipsis) text += "...";
        DrawCellText(dc, text, cell.Left, cell.Top, cell.Right, cell.Bottom, cell.Colour);
        board = board->Parent;
    }
}

}  // namespace

void PaintMovesAndDetailsLists(HDC dc, const TChessboard& displayed, const TListsPaintState& state)
{
    DetailsMoveCells.clear();
    MovesPanelScroll = 0;
    if (state.bSolving) {
        MainVariantMarkRect = RECT{};
        return;
    }
    const COLORREF previous = GetTextColor(dc);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const bool bDetails =
        state.bDetailsTabSelected && !state.bPositionSettingMode && PaintDetailsList(dc, displayed);
    if (!bDetails) PaintMovesList(dc, displayed, state);
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previous);
}
