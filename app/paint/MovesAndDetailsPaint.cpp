#include "app/paint/MovesAndDetailsPaint.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/LanguageTexts.h"
#include "app/model/VariantMatching.h"
#include "app/paint/MainWindowPaint.h"
#include "app/model/MovesListLayout.h"
#include "app/model/PositionDetailsList.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/model/MoveRedoLists.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/WindowMessages.h"
#include "app/state/WindowUtils.h"
#include "app/model/BoardTexts.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "search/probes/HeuristicHooks.h"
#include "solving/control/SolvingControl.h"
#include "solving/analysis/PrecalculatedMoveGroups.h"
#include "tablebase/TablebaseCache.h"

std::map<TCellRect, std::string> DetailsMoveCells;
int16_t MovesPanelRowHeight = 25;
uint16_t MovesPanelScroll = 0;
int16_t MovesPanelLastRow = -1;
int16_t MovesPanelLastColumn = -1;
uint16_t MovesPanelRedoCount = 0;
RECT MainVariantMarkRect{};
RECT MovesTabRect{}, DetailsTabRect{};
bool DetailsTabSelected = false;
bool DetailsListDrawn = false;
TVariantIconMaps VariantIconMaps;

namespace {

void DrawCellText(HDC dc, const std::string& text, int left, int top, int right, int bottom, COLORREF colour)
{
    SetTextColor(dc, colour);
    RECT rect{left, top, right, bottom};
    DrawTextA(dc, text.c_str(), (int)text.size(), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawDetailsList(HDC dc, const TDetailsList& list)
{
    // The cells take their values' colours; after the last one the colour from before the list returns, and
    // the note of an empty list is drawn in it.
    const COLORREF before = GetTextColor(dc);
    for (const TDetailsCell& cell : list.Cells) {
        DrawCellText(dc, cell.MoveText + " " + cell.ValueText, cell.Left, cell.Top, cell.Right, cell.Bottom,
                     cell.Colour);
        DetailsMoveCells[{cell.Left, cell.Top, cell.Right, cell.Bottom}] = cell.MoveText;
    }
    SetTextColor(dc, before);
    if (list.bShowUnavailableNote) {
        RECT note{};
        SetRectFromSize(note, 440, 130, 192, 32);
        DrawTextW(dc, Tr(TMsg::LastMoveDetailsUnavailable), -1, &note, DT_WORDBREAK | DT_NOPREFIX);
    }
}

bool PaintTablebaseDetails(HDC dc, const TChessboard& board)
{
    if (!IsTablebaseCacheLookupPossible(board)) return false;
    const auto answer = FindTablebaseCacheEntry(board);
    if (!answer) return false;
    // A pending or failed entry has no moves to list, but it is an entry: the tabs are shown for it, so the
    // details tab shows its list, empty (with the note near the stipulation's end), not the moves made under
    // the details tab's name.
    TTablebaseMoveTextMap map;
    BuildTablebaseMoveTextMap(&*answer, map, board);
    DrawDetailsList(dc, LayOutTablebaseDetails(map, board));
    return true;
}

// Positions of a type the global register holds: their moves grouped by the precalculated data of the
// reference the paint took.
bool PaintPrecalculatedDetails(HDC dc, const TChessboard& board)
{
    if (!PaintDetailsSubregister) return false;
    TMoveResultGroups groups;
    const bool bFlag = ClassifyMovesByPrecalculatedData(board, PaintDetailsSubregister, groups) != 0;
    DrawDetailsList(dc, LayOutPrecalculatedDetails(groups, board, bFlag));
    return true;
}

bool PaintDetailsList(HDC dc, const TChessboard& board)
{
    return PaintPrecalculatedDetails(dc, board) || PaintTablebaseDetails(dc, board);
}

// A small fork in a frame: stored variants branch at the move beside it.
void DrawVariantsIcon(HDC dc, const TVariantIconRect& rect)
{
    const int left = rect.Left, top = rect.Top;
    HBRUSH fill = CreateSolidBrush(RGB(255, 236, 170));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(120, 90, 20));
    const HGDIOBJ oldBrush = SelectObject(dc, fill);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, left, top, left + 13, top + 13);
    MoveToEx(dc, left + 3, top + 10, nullptr);
    LineTo(dc, left + 6, top + 6);
    LineTo(dc, left + 6, top + 2);
    MoveToEx(dc, left + 6, top + 6, nullptr);
    LineTo(dc, left + 10, top + 3);
    MoveToEx(dc, left + 6, top + 6, nullptr);
    LineTo(dc, left + 10, top + 10);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
}

// A small note sheet: the move beside it carries a comment (its text is the cell's tool-tip).
void DrawCommentMark(HDC dc, int left, int top)
{
    HBRUSH fill = CreateSolidBrush(RGB(255, 255, 210));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(90, 90, 90));
    const HGDIOBJ oldBrush = SelectObject(dc, fill);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, left, top + 3, left + 10, top + 14);
    for (int y = top + 6; y <= top + 11; y += 2) {
        MoveToEx(dc, left + 2, y, nullptr);
        LineTo(dc, left + 8, y);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
}

enum class TMarkLook { AtStart, WholeMainVariant, Other };

TMarkLook MainVariantMarkLook(const TChessboard& displayed)
{
    if (!CurrentProblem || &displayed == CurrentProblem->StartBoard) return TMarkLook::AtStart;
    return IsGameWholeMainVariant(*CurrentProblem) ? TMarkLook::WholeMainVariant : TMarkLook::Other;
}

// The main-variant mark, 16 x 16 at (607, top): a target of rings, grey at the start position, orange when the
// moves made are the whole stored main variant, and with a green arrow in it otherwise (a click stores the
// moves made as the main variant).
void DrawMainVariantMark(HDC dc, int top, TMarkLook look)
{
    const int left = 607;
    const COLORREF outer = look == TMarkLook::AtStart ? RGB(150, 150, 150) : RGB(240, 140, 30);
    const COLORREF inner = look == TMarkLook::AtStart ? RGB(215, 215, 215) : RGB(255, 220, 150);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT square{left, top, left + 16, top + 16};
    FillRect(dc, &square, white);
    DeleteObject(white);
    HBRUSH outerBrush = CreateSolidBrush(outer), innerBrush = CreateSolidBrush(inner);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const HGDIOBJ oldBrush = SelectObject(dc, outerBrush);
    Ellipse(dc, left, top, left + 17, top + 17);
    SelectObject(dc, innerBrush);
    Ellipse(dc, left + 3, top + 3, left + 14, top + 14);
    SelectObject(dc, outerBrush);
    Ellipse(dc, left + 6, top + 6, left + 11, top + 11);
    if (look == TMarkLook::Other) {
        HPEN green = CreatePen(PS_SOLID, 2, RGB(34, 160, 34));
        SelectObject(dc, green);
        MoveToEx(dc, left + 15, top + 1, nullptr);
        LineTo(dc, left + 8, top + 8);
        MoveToEx(dc, left + 8, top + 8, nullptr);
        LineTo(dc, left + 8, top + 4);
        MoveToEx(dc, left + 8, top + 8, nullptr);
        LineTo(dc, left + 12, top + 8);
        SelectObject(dc, GetStockObject(NULL_PEN));
        DeleteObject(green);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(outerBrush);
    DeleteObject(innerBrush);
}

int CellTooltipIndex(const TMovesListCell& cell) { return 2 * cell.Row + cell.Column; }

// The comments of the cells as the last paint drew them, and those of the paint under way.
std::array<std::wstring, kMovesPanelCells> PaintCellComments;


TVariantSet EntryOf(const std::map<const TChessboard*, TVariantSet>& map, const TChessboard* board)
{
    const auto found = map.find(board);
    return found == map.end() ? TVariantSet{} : found->second;
}

void PaintMovesList(HDC dc, const TChessboard& displayed, const TListsPaintState& state,
                    std::array<std::wstring, kMovesPanelCells>& comments)
{
    TMovesListInput input;
    input.StipulationPlies = state.StipulationPlies;
    input.RootPlies = displayed.RootPliesLeft;
    input.PliesLeft = displayed.PliesLeft;
    input.bPositionSettingMode = state.bPositionSettingMode;
    // The stored variants colour the moves they agree with, the made ones and those "Redo move" replays.
    const std::vector<TRedoMove>* redo = nullptr;
    std::map<const TChessboard*, TVariantSet> leaving, following;
    std::map<std::string, TVariantSet> nextMoves;
    const TVariant* mainVariant = nullptr;
    const TVariant* bestVariant = nullptr;
    size_t mainAgreement = 0, bestAgreement = 0;
    if (CurrentProblem) {
        const auto found = RedoMoveLists.find(CurrentProblem->Id);
        if (found != RedoMoveLists.end()) redo = &found->second;
        std::vector<TMove> redoMoves;
        if (redo)
            for (const TRedoMove& entry : *redo) redoMoves.push_back(entry.Move);
        input.RedoCount = (uint16_t)redoMoves.size();
        input.MainVariantAgreement = (int)CountMainVariantMovesInGame(*CurrentProblem, &displayed, redoMoves);
        mainAgreement = (size_t)input.MainVariantAgreement;
        mainVariant = FindMainVariant(*CurrentProblem);
        input.BestVariantAgreement = (int)FindLongestMatchingVariant(*CurrentProblem, &displayed, redoMoves, &bestVariant);
        bestAgreement = (size_t)input.BestVariantAgreement;
        GroupVariantsAlongGame(*CurrentProblem, &displayed, leaving, following, nextMoves);
        input.bBranchingVariantsHere = nextMoves.size() >= 2;
    }
    const TMovesListLayout layout = LayOutMovesList(input);
    // The row height and the kept redo moves are recorded when a list is laid out; with nothing listed they
    // stay as they were (no cell is listed then, so no click reads them).
    if (layout.bListed) {
        MovesPanelRowHeight = (int16_t)layout.RowHeight;
        MovesPanelRedoCount = (uint16_t)layout.KeptRedo;
    }
    MovesPanelLastRow = (int16_t)layout.LastRow;
    MovesPanelLastColumn = (int16_t)layout.LastColumn;
    MovesPanelScroll = (uint16_t)layout.Scroll;
    MainVariantMarkRect = RECT{607, layout.MainVariantMarkTop, 622, layout.MainVariantMarkTop + 15};
    const TChessboard* board = &displayed;
    bool bMadeMoveDrawn = false;
    const bool bExtraCell = std::any_of(layout.Cells.begin(), layout.Cells.end(), [](const TMovesListCell& c) { return c.bExtra; });
    const auto addIcon = [&](const TMovesListCell& cell, const TVariantSet& branches, const TVariantSet& alt,
                             const TChessboard* position, bool bWithGroupsHere) {
        const TVariantIconRect rect = VariantIconRectForCell(cell.Left, cell.Top, cell.Bottom);
        DrawVariantsIcon(dc, rect);
        AddVariantBranchTooltip(RECT{rect.Left, rect.Top, rect.Right, rect.Bottom}, BoardText(TBoardText::VariantBranchTip));
        VariantIconMaps.Add(rect, branches, alt, position, bWithGroupsHere ? nextMoves : TVariantGroups{});
    };
    for (const TMovesListCell& cell : layout.Cells) {
        if (cell.bExtra) {
            if (nextMoves.size() >= 2) addIcon(cell, {}, {}, nullptr, true);
            continue;
        }
        if (cell.bRedo) {
            // The next move to replay leaves the position on the board, where the variants may part.
            if (redo && cell.RedoEntry == (int)redo->size() - 1 && nextMoves.size() >= 2)
                addIcon(cell, {}, {}, &displayed, true);
            if (redo && cell.RedoEntry >= 0 && cell.RedoEntry < (int)redo->size()) {
                // The move number takes the colour of its cell, as the move beside it: the cell's colour is
                // chosen before anything of the cell is drawn and stays for all of it.
                if (!cell.NumberText.empty())
                    DrawCellText(dc, cell.NumberText, 440, cell.Top, 440 + 30 - 1, cell.Bottom, cell.Colour);
                // A move to replay has no comment: its cell gets the default tool-tip, which the first made
                // move drawn empties again.
                SetMovesPanelCellTooltip(CellTooltipIndex(cell),
                                         RECT{cell.Left, cell.Top, std::max(cell.Left + 15, cell.Right - 15), cell.Bottom},
                                         BoardText(TBoardText::MoveCellTip));
                std::string text = RedoMoveCellText((*redo)[cell.RedoEntry]);
                if (cell.bEllipsis) text += "...";
                DrawCellText(dc, text, cell.Left, cell.Top, cell.Right, cell.Bottom, cell.Colour);
            }
            continue;
        }
        if (!board || !board->Parent) break;
        if (!bMadeMoveDrawn) {
            // Cells after the latest made move show no tool-tip.
            for (int index = CellTooltipIndex(cell) + 1; index < kMovesPanelCells; ++index) ClearMovesPanelCellTooltip(index);
            bMadeMoveDrawn = true;
        }
        const std::wstring comment =
            CommentOfGameMove(mainVariant, mainAgreement, bestVariant, bestAgreement, (size_t)cell.AbsoluteIndex);
        if (CellTooltipIndex(cell) >= 0 && CellTooltipIndex(cell) < kMovesPanelCells)
            comments[(size_t)CellTooltipIndex(cell)] = comment;
        if (!comment.empty()) DrawCommentMark(dc, cell.Left - 18, cell.Top);
        SetMovesPanelCellTooltip(CellTooltipIndex(cell),
                                 RECT{cell.Left, cell.Top, std::max(cell.Left + 15, cell.Right - 15), cell.Bottom},
                                 comment.empty() ? BoardText(TBoardText::MoveCellTip) : comment);
        const TVariantSet branches = EntryOf(leaving, board->Parent);
        if (!branches.empty()) addIcon(cell, branches, EntryOf(following, board->Parent), board->Parent, false);
        if (!cell.NumberText.empty())  // in the cell's colour, as a move to replay (above)
            DrawCellText(dc, cell.NumberText, 440, cell.Top, 440 + 30 - 1, cell.Bottom, cell.Colour);
        std::string text = MadeMoveCellText(*board, board == &displayed && layout.KeptRedo == 0 && !bExtraCell,
                                            state.bSolving);
        if (cell.bEllipsis) text += "...";
        DrawCellText(dc, text, cell.Left, cell.Top, cell.Right, cell.Bottom, cell.Colour);
        board = board->Parent;
    }
    // The main-variant mark over the cells: a long move text of the Black column runs under it.
    DrawMainVariantMark(dc, layout.MainVariantMarkTop, MainVariantMarkLook(displayed));
}

}  // namespace

TGlobalSubregister* PaintDetailsSubregister = nullptr;

void TakePaintDetailsReference(TChessboard* board, bool bSolving)
{
    ReleasePaintDetailsReference();
    // While the register keeps everything it counts no references; a solve of the current problem owns its boards.
    if (!board || !GlobalRegisterInstance || GlobalRegisterInstance->m_nKeepAllCount.load() != 0) return;
    if (bSolving || !IsRecordPlausible(*board)) return;
    bool bCovered = CountMenByCounters(*board) <= 7;
    if (!bCovered) {
        // The detection marks the board it tests (its special heuristics), so it runs on a copy: a bit left on
        // the shown board by a paint would be taken by an analysis of the shown position as a heuristic to
        // search with, and the single-queen rule refuses legal moves, so continuations would be missed.
        TChessboard copy = *board;
        bCovered = DetectSingleQueenMate(copy);
    }
    if (bCovered) PaintDetailsSubregister = GetOrLoadSubregisterUnfiltered(*board);
}

void ReleasePaintDetailsReference()
{
    if (PaintDetailsSubregister) ReleaseGlobalSubregister(PaintDetailsSubregister);
    PaintDetailsSubregister = nullptr;
}

bool HasPositionDetailsData(const TChessboard& board)
{
    if (PaintDetailsSubregister) return true;
    return IsTablebaseCacheLookupPossible(board) && FindTablebaseCacheEntry(board).has_value();
}

namespace {

// One tab: the chosen one open at the bottom towards its list, the other framed; the text word-broken and
// centred both ways, two pixels low.
void PaintListTab(HDC dc, const RECT& rect, const wchar_t* text, bool bChosen, HBRUSH chosenBrush, HBRUSH otherBrush)
{
    if (bChosen) DrawOpenBottomFrame(dc, rect, chosenBrush);
    else FrameRect(dc, &rect, otherBrush);
    SetTextColor(dc, bChosen ? RGB(247, 176, 62) : RGB(184, 174, 160));
    RECT area{rect.left, rect.top + 2, rect.right, rect.bottom + 2};
    RECT measured = area;
    DrawTextW(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    if (height < area.bottom - area.top) area.top += (area.bottom - area.top - height) / 2;
    DrawTextW(dc, text, -1, &area, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
}

}  // namespace

void PaintListTabs(HDC dc)
{
    FillSolid(dc, RECT{429, 30, 623, 85}, RGB(255, 255, 255));
    HBRUSH chosen = CreateSolidBrush(RGB(62, 176, 247));
    HBRUSH other = CreateSolidBrush(RGB(160, 174, 184));
    const COLORREF previousColour = GetTextColor(dc);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    MovesTabRect = RECT{430, 37, 526, 77};
    PaintListTab(dc, MovesTabRect, Tr(TMsg::MovesMadeSoFarTab), !DetailsTabSelected, chosen, other);
    DetailsTabRect = RECT{527, 37, 622, 77};
    PaintListTab(dc, DetailsTabRect, Tr(TMsg::PositionDetailsTab), DetailsTabSelected, chosen, other);
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousColour);
    DeleteObject(chosen);
    DeleteObject(other);
    MainVariantMarkRect = RECT{};
    ClearCommentedCellTooltips();
}

void ClearCommentedCellTooltips()
{
    for (int index = 0; index < kMovesPanelCells; ++index)
        if (!PaintCellComments[(size_t)index].empty()) ClearMovesPanelCellTooltip(index);
}

void PaintMovesAndDetailsLists(HDC dc, const TChessboard& displayed, const TListsPaintState& state)
{
    // On every paint, also while the current problem is solved: the maps of the last paint go, so that no
    // click acts on what is no longer drawn (the paint has emptied the branch tool-tips before it began).
    std::array<std::wstring, kMovesPanelCells> comments;
    DetailsMoveCells.clear();
    VariantIconMaps.Clear();
    MovesPanelScroll = 0;
    // The moves list records its last filled cell when it is drawn; a paint that draws the details list, or
    // no list, leaves no cell for the clicks to act on. Without this reset the last cell of a list no longer
    // shown would stay, and a click on the panel would take back or replay moves of that list, which the user
    // no longer sees.
    MovesPanelLastRow = MovesPanelLastColumn = -1;
    DetailsListDrawn = false;
    if (state.bSolving) {
        ClearCommentedCellTooltips();
        MainVariantMarkRect = RECT{};
        return;
    }
    const COLORREF previous = GetTextColor(dc);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const bool bDetails =
        state.bDetailsTabSelected && !state.bPositionSettingMode && PaintDetailsList(dc, displayed);
    DetailsListDrawn = bDetails;
    if (!bDetails) {
        PaintMovesList(dc, displayed, state, comments);
        PaintCellComments = comments;
    }
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previous);
}
