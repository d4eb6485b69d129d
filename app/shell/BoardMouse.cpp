#include "app/shell/BoardMouse.h"
#include "app/board/DetailsCellClick.h"

#include <algorithm>

#include "app/model/BoardClickRules.h"
#include "app/board/BoardCommands.h"
#include "app/model/BoardTexts.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/board/ThreadLineMenu.h"
#include "app/clipboard/OutsidePrograms.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "app/paint/MainWindowPaint.h"
#include "app/state/ShellState.h"
#include "app/model/MoveRedoLists.h"
#include "app/variants/CommentEdits.h"
#include "app/variants/TagCombo.h"
#include "app/model/VariantEdits.h"
#include "app/variants/VariantWindow.h"
#include "app/state/MenuBuilder.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/ProblemNavigation.h"
#include "app/files/ProblemNumberBox.h"
#include "app/commands/CommandTable.h"
#include "app/files/UnsavedChanges.h"
#include "app/state/WindowMessages.h"
#include "solving/dialogs/OptionsDialog.h"
#include "app/state/WindowUtils.h"
#include "core/BoardQueries.h"
#include "core/ChessException.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/control/SolvingWindow.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/state/SolvingRegistry.h"

namespace {

uint8_t BoardMouseUpDepth = 0;
// True while a stop begun on the start button runs.
bool StopFromStartButton = false;

// A run that solves and shows the main variant, or a variant animation, is running or paused.
bool IsRunActive() { return MainVariantRunState.load() != 0 || VariantAnimationState.load() != 0; }
// A right-click pause under way: a second right click on the button meanwhile does nothing.
bool RightClickPauseGuard = false;
HCURSOR CursorBeforeDrag = nullptr;

bool IsInPalette(int x, int y) { return x >= 430 && x <= 623 && y >= 30 && y <= 95; }

uint8_t PaletteFigureAt(int x, int y)
{
    return (uint8_t)(ColumnToPiece(std::min((x - 430) / 32, 6)) | (y < 58 ? FC_WHITE : FC_BLACK));
}

void StartDrag(int square)
{
    DragSquare = MoveFromSquare = (int8_t)square;
    InvalidateBoardSquare(SquareFile(square), SquareRank(square));
    CursorBeforeDrag = SetCursor(SizeAllCursor);
    // The release must reach the window wherever the button goes up: released outside it, the drag would stay
    // alive with its square marked, and the next press would be taken for the drag's end.
    SetCapture(MainWindow);
}

void EndDrag()
{
    DragSquare = MoveFromSquare = DragTargetSquare = -1;
    DragMoveIllegal = PromotionChooserShown = false;
    if (GetCapture() == MainWindow) ReleaseCapture();
    if (CursorBeforeDrag) SetCursor(CursorBeforeDrag);
    CursorBeforeDrag = nullptr;
}

void AfterEdit()
{
    ForgetAnswersIfEdited(*CurrentProblem);
    // The precalculated verdict checks the edited position, which recomputes its derived fields.
    ShowPrecalculatedResultForDisplayedBoard();
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
}

// Steps 26-28: edits of the start position in position-setting mode; true when the click was handled.
bool HandleSettingModeBoardClick(int x, int y)
{
    if (!CurrentProblem || !CurrentProblem->StartBoard || IsShownProblemBusy()) return false;
    u8* fields = CurrentProblem->StartBoard->Fields;
    const int target = BoardSquareAtPoint(x, y);
    if (DragSquare >= 0 && target < 0) {
        RecordStartPositionEdit();
        fields[DragSquare] = 0;
        EndDrag();
        AfterEdit();
        return true;
    }
    if (target < 0) return false;
    if (DragSquare >= 0 && target != DragSquare) {
        RecordStartPositionEdit();
        fields[target] = fields[DragSquare];
        fields[DragSquare] = 0;
        EndDrag();
        AfterEdit();
        return true;
    }
    EndDrag();
    if (!fields[target] && SelectedPaletteFigure) {
        RecordStartPositionEdit();
        fields[target] = SelectedPaletteFigure;
        AfterEdit();
    } else if (fields[target] && !SelectedPaletteFigure) {
        // The figure clicked becomes the palette's choice; the board stays as it was.
        RecordStartPositionEdit();
        SelectedPaletteFigure = fields[target];
    }
    InvalidateMainWindow();
    return true;
}

u8 PromotionFromQuarter(int x, int y)
{
    const bool bRight = (x / 25) % 2 == 1, bUpper = ((430 - y) / 25) % 2 == 1;
    if (bRight) return bUpper ? FT_ROOK : FT_KNIGHT;
    return bUpper ? FT_QUEEN : FT_BISHOP;
}

void Inform(TBoardText text)
{
    ShowMessage(MainWindow, BoardText(text), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
}

// Steps 34-38: a figure dragged in play mode.
void HandleDragMove(int x, int y)
{
    TChessboard* shown = DisplayedChessboard;
    const int from = DragSquare, to = BoardSquareAtPoint(x, y);
    // A release off the board or on the drag's own square makes no move. Nor does one while the shown problem
    // is being solved (the move would change the displayed board under the running solve, which reads it),
    // on a board without a ply stack (there is no child slot to play the move into) or with no plies left
    // (the stipulation allows no further move, and the new board's count of plies left would wrap below 0).
    if (!shown || !CurrentProblem || to < 0 || to == from || IsShownProblemBusy() || !shown->PlyStack ||
        shown->PliesLeft == 0) {
        EndDrag();
        InvalidateMainWindow();
        return;
    }
    TMove move{(u8)from, (u8)to, 0, 0};
    // A pawn let go on its last rank becomes the figure of the quarter of the square under the pointer, the
    // quarter the chooser drawn on the square shows.
    if (FigureType(shown->Fields[from]) == FT_PAWN && (SquareRank(to) == 7 || SquareRank(to) == 0))
        move.Promotion = PromotionFromQuarter(x, y);
    if (shown->PliesLeft == shown->RootPliesLeft) {
        // A failed check is shown and the attempt goes on: the move's own legality test decides.
        try {
            shown->CheckPositionValidity(false);
        } catch (const ChessException& error) {
            SetStatusText(BoardText(TBoardText::InvalidPosition) + L": " + AnsiToWide(error.Message));
        } catch (...) {
            SetStatusText(BoardText(TBoardText::InvalidPosition));
        }
        bool bBlackKingMissing = true;
        for (int square = 0; square < 64; ++square)
            if (shown->Fields[square] == BKING) bBlackKingMissing = false;
        // A board without a Black king (a start position that failed its test can still be shown in play mode)
        // has no king square to test for check, and no move on it can be judged: the drag ends there, with the
        // failed check in the status line.
        if (bBlackKingMissing || shown->BlackKingFile < 0 || shown->BlackKingFile > 7 || shown->BlackKingRank < 0 ||
            shown->BlackKingRank > 7) {
            EndDrag();
            InvalidateMainWindow();
            return;
        }
        if (IsFieldAttackedByWhite(*shown, shown->BlackKingFile, shown->BlackKingRank)) {
            SetStatusText(BoardText(TBoardText::BlackKingInCheckAtStart));
            EndDrag();
            InvalidateMainWindow();
            return;
        }
    }
    if (!IsMoveLegal(*shown, move)) {
        EndDrag();
        InvalidateMainWindow();
        return;
    }
    TChessboard* child = shown->PlyStack->ChildSlot(shown->PliesLeft);
    *child = *shown;
    child->Parent = shown;
    TMove played = move;
    if (shown->IsWhiteToMove()) {
        if (!child->MakeWhiteMoveForGUI(&played)) {
            EndDrag();
            InvalidateMainWindow();
            return;
        }
    } else {
        const int8_t made = child->MakeBlackMoveForGUI(&played);
        if (made == -1) {
            EndDrag();
            Inform(TBoardText::EngineRefusesMove);
            InvalidateMainWindow();
            return;
        }
        if (made == 0) {
            EndDrag();
            InvalidateMainWindow();
            return;
        }
    }
    std::wstring status;
    const bool bSetStatus = StatusAfterDragMove(*child, status);
    child->NodeFlags &= (u16)~0x4;
    UpdateRedoMovesAfterMove(MoveToU32(move), -1);
    SetDisplayedChessboard(child, false, false);
    if (!CurrentProblem->FirstMoveBoard) CurrentProblem->FirstMoveBoard = DisplayedChessboard;
    if (bSetStatus) SetStatusText(status);
    // In the move-choice game the program answers the move a moment later, from the window's timer.
    if (CurrentProblem->Type == PT_GAME && MainWindow) SetTimer(MainWindow, kGameAnswerTimerId, kGameAnswerDelayMs, nullptr);
    EndDrag();
    InvalidateMainWindow();
}

bool IsOnStartButton(int x, int y) { return x >= 0 && x <= 51 && y >= 462 && y <= 501; }

// The start/stop button. A left click starts a solve (all solutions with Shift), a middle click the
// run that solves and shows the whole main variant; on a running solve or run a click stops it, and on a
// paused one the stop strip (x <= 17) stops it while the rest of the button resumes it.
void OnStartButtonClick(int x, bool bMiddle)
{
    const bool bBusy = IsCurrentProblemBeingSolved() || MainVariantRunState.load() != 0 || VariantAnimationState.load() != 0;
    if (!bBusy) {
        if (RegressionTestRunning) {
            RegressionTestRunning = false;
            return;
        }
        if (IsCtrlKeyDown()) EngineSettings.PromptHeuristicsOnce = true;
        MainVariantRunState = bMiddle ? 1 : 0;
        const bool bStarted = StartSolving(IsShiftKeyDown());
        // A run that did not start (the position failed its test on leaving the position-setting mode, a stop
        // still pending) is no run: left at 1, the state would show a STOP button with nothing running, and
        // the paste, the moves list and the arrows would refuse as during a run until that STOP was pressed.
        if (bMiddle && !bStarted) MainVariantRunState = 0;
        UpdateMenusAndTooltips();
        InvalidateMainWindow();
        return;
    }
    const bool bInStopStrip = x <= 17;
    const bool bSolvePaused = CurrentProblem->SolveState.GetState() == SS_PAUSE;
    const bool bRunPaused = VariantAnimationState.load() == 2 || MainVariantRunState.load() == 2;
    if (bSolvePaused && !bInStopStrip) {
        ResumeSolving();
        return;
    }
    // A paused play or presentation goes on.
    if (bRunPaused && !bSolvePaused && !bInStopStrip) {
        StartSolving(false);
        return;
    }
    RegressionTestRunning = false;
    // The stop pumps the window's messages while it waits: a click on the button meanwhile does nothing.
    StopFromStartButton = true;
    StopSolving();
    StopFromStartButton = false;
}

// Rule 5 of the right button: a running solve or run is paused (one thread with Ctrl, when one is watched);
// otherwise all solutions are searched, with the heuristics dialog first when Ctrl is held.
void OnStartButtonRightClick()
{
    if (IsCurrentProblemBeingSolved() || MainVariantRunState.load() != 0 || VariantAnimationState.load() != 0) {
        if (RightClickPauseGuard) return;
        RightClickPauseGuard = true;
        PauseSolving(IsCtrlKeyDown() && ProgressDisplay.WatchedThread.load() != 0xFFFF);
        RightClickPauseGuard = false;
        return;
    }
    if (IsCtrlKeyDown()) EngineSettings.PromptHeuristicsOnce = true;
    StartSolving(true);
}

struct TDepthGuard {
    bool bEntered;
    TDepthGuard() : bEntered(BoardMouseUpDepth++ == 0) {}
    ~TDepthGuard() { --BoardMouseUpDepth; }
};

// A right click on a move of the moves panel: the comment menu of that move of the main variant, or of the
// variant the moves made follow furthest; other moves get a message. True when the click was on a move.
bool ShowMoveCommentMenu(int x, int y, POINT screen)
{
    // Only over the moves list as the last paint drew it: under the details list (with or without cells) the
    // cells recorded are not the moves on the screen.
    if (IsShownProblemBusy() || DetailsListDrawn || MovesPanelRowHeight <= 0) return false;
    if (x < 440 || x > 600 || y < 130 || y > 130 + 21 * MovesPanelRowHeight) return false;
    const int row = (y - 130) / MovesPanelRowHeight, column = std::min((x - 440) / 80, 1);
    if (row > MovesPanelLastRow || (row == MovesPanelLastRow && column > MovesPanelLastColumn)) return false;
    const size_t ply = (size_t)MovesPanelPointToPly(x, y);
    std::vector<TMove> redo;
    for (const TRedoMove& entry : GetRedoMoveList(-1)) redo.push_back(entry.Move);
    TVariantMove* target = FindCommentTarget(*CurrentProblem, DisplayedChessboard, redo, ply);
    if (!target) {
        ShowNotAVariantMoveMessage();
        return true;
    }
    CommentTargetMove = target;
    TrackPopupMenu(ContextPopup(MoveCommentMenu), TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, MainWindow,
                   nullptr);
    return true;
}

// The menu of the variants through the icon under the point; the chosen item arrives as a command
// 1900..1999 that shows its variant.
void ShowVariantListMenu(int x, int y, POINT screen)
{
    const std::vector<TVariantListItem> items = BuildVariantListItems(CurrentVariantSelection, MovesPanelPointToPly(x, y));
    const HMENU list = ContextPopup(VariantListMenu);
    while (GetMenuItemCount(list) > 0) DeleteMenu(list, 0, MF_BYPOSITION);
    VariantListNames.clear();
    VariantListMoves.clear();
    UINT id = kVariantListFirstId;
    for (const TVariantListItem& item : items) {
        if (item.bSeparator) AppendMenuW(list, MF_SEPARATOR, id, nullptr);
        else AppendMenuW(list, MF_STRING, id, item.Text.c_str());
        VariantListNames.push_back(item.Name);
        VariantListMoves.push_back(item.Move);
        ++id;
    }
    TrackPopupMenu(list, TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, MainWindow, nullptr);
}

// A left click on a variants icon: the next variant through it is shown, its name in the status line.
bool ShowBranchVariantAt(int x, int y)
{
    // Refused while the current problem is busy (a solve about to start reads the boards that DisplayVariant
    // replaces, and the icons of the paint before the start are still recorded) and while a variant animation
    // plays its moves on the same game (the two would interleave their moves on one line of boards).
    if (IsShownProblemBusy() || VariantAnimationState != 0) return false;
    TVariantSet through;
    if (!FindVariantsThroughMovesPanelCell(x, y, through)) return false;
    // A figure let go on the icon: the button-up ends its drag, unchanged, before the variant replaces the
    // boards shown (a drag left alive would keep the mouse captured and its square marked on a board no
    // longer shown).
    if (DragSquare >= 0) {
        EndDrag();
        InvalidateMainWindow();
    }
    TVariantIconHit hit;
    hit.Variants = through;
    hit.Selection = CurrentVariantSelection;
    hit.Position = BranchIconPosition;
    const TVariant* chosen = ChooseBranchVariant(BranchClickMemory, hit, MovesPanelPointToPly(x, y));
    if (!chosen) return true;
    // The variant may be renamed or deleted by what it shows: keep its name first.
    const std::wstring name = chosen->Name;
    // The name is the status text also after a failed display: the failure has its own message box.
    DisplayVariant(*chosen, false, true);
    SetStatusText(name);
    return true;
}

bool IsLaidOut(const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

// A click on a cell of the moves list goes to the position after the clicked move: moves taken back or
// replayed one at a time, only the last of them asking the tablebase.
bool GoToMovesListCell(int x, int y)
{
    if (DragSquare >= 0 || IsShownProblemBusy() || MainVariantRunState.load() != 0 || VariantAnimationState.load() != 0)
        return false;
    const int height = MovesPanelRowHeight;
    if (height <= 0 || x < 440 || x > 600 || y < 130 || y > 130 + 21 * height) return false;
    // Column 1 at most: x = 600, the last pixel of the Black column, would count as a column 2, the next row's
    // White move, a cell drawn elsewhere.
    const auto distance = MovesListClickDistance((y - 130) / height, std::min((x - 440) / 80, 1), MovesPanelLastRow,
                                                 MovesPanelLastColumn, MovesPanelRedoCount);
    if (!distance) return false;
    for (int step = 0; step < -*distance; ++step) {
        const TChessboard* before = DisplayedChessboard;
        TakeBackMove(true, step + 1 < -*distance);
        if (DisplayedChessboard == before) break;
    }
    // Every step runs, as for the redo button's right click: a replay refused as no longer legal says so and
    // keeps its entry, and the next step tries that entry again.
    for (int step = 0; step < *distance; ++step) RedoMove(step + 1 < *distance);
    return true;
}

// The controls around the board and the right panel, in the order in which they take a click; true when the
// click was handled.
bool HandlePanelClick(int x, int y)
{
    // A dragged figure let go on one of these controls makes no move and no edit: the control takes the click,
    // and the drag ends unchanged before the control acts (a box or a dialog that it opens must not meet a drag
    // still under way, with the mouse captured, and the next press and paint must not find a stale drag
    // square). Let go elsewhere off the board, a figure of the position-setting mode is removed (below), one of
    // the play mode makes no move.
    const auto endDragUnchanged = [] {
        if (DragSquare < 0) return;
        EndDrag();
        InvalidateMainWindow();
    };
    if (IsLaidOut(ProgressPanelRect) && IsPointInRect(ProgressPanelRect, x, y)) {
        endDragUnchanged();
        ToggleProgressPanelSize(true);
        return true;
    }
    if (IsLaidOut(AddTagRect) && IsPointInRect(AddTagRect, x, y)) {
        endDragUnchanged();
        OpenTagCombo(false);
        return true;
    }
    if (IsLaidOut(MainVariantMarkRect) && IsPointInRect(MainVariantMarkRect, x, y)) {
        endDragUnchanged();
        SaveMovesAsMainVariant();
        return true;
    }
    if (IsLaidOut(ThreadsIconRect) && IsPointInRect(ThreadsIconRect, x, y) && !IsCurrentProblemBeingSolved()) {
        endDragUnchanged();
        const bool bMore = y - ThreadsIconRect.top < (ThreadsIconRect.bottom - ThreadsIconRect.top) / 2;
        EngineSettings.ThreadsPerLevel = (uint64_t)StepThreadsPerLevel((int)EngineSettings.ThreadsPerLevel.load(), bMore,
                                                                      EngineSettings.MultithreadingLevels.load());
        if (MainWindow) InvalidateRect(MainWindow, &ThreadsIconRect, FALSE);
        return true;
    }
    if (IsLaidOut(ProblemNumberRect) && IsPointInRect(ProblemNumberRect, x, y)) {
        endDragUnchanged();
        ShowProblemComboBox(false);
        return true;
    }
    const int link = FindDescriptionLinkAt(x, y);
    if (link >= 0) {
        endDragUnchanged();
        SelectedLinkIndex = link;
        OpenSelectedDescriptionLink();
        return true;
    }
    if (IsLaidOut(DescriptionRect) && IsPointInRect(DescriptionRect, x, y)) {
        endDragUnchanged();
        OpenDescriptionEdit();
        return true;
    }
    if (IsLaidOut(OptionsRect) && IsPointInRect(OptionsRect, x, y)) {
        endDragUnchanged();
        OpenOptionsDialog(AppInstance, MainWindow, RefreshAnalysisOrderMenuTexts);
        return true;
    }
    // The lists are not drawn in position-setting mode: what the last paint left of them is not on the screen.
    if (IsInPositionSettingMode()) return false;
    // A variants icon takes the click also from a figure let go on it, as when no figure is dragged;
    // the lists take a click only while no figure is dragged: a drag let go over them goes on to the drag
    // move, which makes no move off the board.
    if (!DetailsTabSelected && ShowBranchVariantAt(x, y)) return true;
    if (DragSquare >= 0) return false;
    if (DetailsTabSelected ? PlayDetailsCellMove(x, y) : GoToMovesListCell(x, y)) return true;
    return false;
}

}  // namespace

void TrackDragOnMouseMove(int x, int y)
{
    if (DragSquare < 0) return;
    if (MoveFromSquare < 0) {
        DragSquare = DragTargetSquare = -1;
        InvalidateMainWindow();
        return;
    }
    SetCursor(SizeAllCursor);
    const int square = y >= 31 && y <= 430 && x <= 400 ? BoardSquareAtPoint(x, y) : -1;
    if (square < 0) {
        if (DragTargetSquare >= 0) {
            const int old = DragTargetSquare;
            DragTargetSquare = -1;
            PromotionChooserShown = false;
            InvalidateBoardSquare(SquareFile(old), SquareRank(old));
        }
        return;
    }
    if (square == DragTargetSquare) return;
    PromotionChooserShown = false;
    const int old = DragTargetSquare;
    DragTargetSquare = (int8_t)square;
    const bool bPlaying = IsNotInPositionSettingMode();
    if (bPlaying && MoveFromSquare != square && DisplayedChessboard) {
        const TChessboard& board = *DisplayedChessboard;
        const bool bPromoting = FigureType(board.Fields[MoveFromSquare]) == FT_PAWN && (SquareRank(square) == 0 || SquareRank(square) == 7);
        TMove move{};
        move.From = (u8)MoveFromSquare;
        move.To = (u8)square;
        move.Promotion = bPromoting ? FT_QUEEN : 0;
        DragMoveIllegal = !IsMoveLegal(board, move);
        PromotionChooserShown = !DragMoveIllegal && bPromoting;
    } else {
        DragMoveIllegal = false;
    }
    InvalidateBoardSquare(SquareFile(square), SquareRank(square));
    if (old >= 0) InvalidateBoardSquare(SquareFile(old), SquareRank(old));
    if (bPlaying) InvalidateBoardSquare(SquareFile(MoveFromSquare), SquareRank(MoveFromSquare));
}

int16_t MovesPanelCellToPly(int row, int column) { return (int16_t)((row + MovesPanelScroll) * 2 + column); }

// The row height is the one the last listed moves list recorded (25 before any): the fall-back to 25 keeps a
// height of 0 or less, which the layout never gives, from dividing by zero and ending the program. The column stays 0 or 1: x = 600, the cells' right edge (which
// takes the click), would give column 2, the white move of the next row; and the row stays 0 or more, since a
// negative ply would turn into a huge index where a caller takes it as one.
int16_t MovesPanelPointToPly(int x, int y)
{
    const int height = MovesPanelRowHeight > 0 ? MovesPanelRowHeight : 25;
    const int row = std::max(y - 130, 0) / height, column = std::clamp((x - 440) / 80, 0, 1);
    return MovesPanelCellToPly(row, column);
}

bool FindVariantsThroughMovesPanelCell(int x, int y, TVariantSet& variants)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    TVariantIconHit hit;
    if (!FindVariantsThroughIcon(VariantIconMaps, x, y, MovesPanelPointToPly(x, y), hit)) return false;
    // A variant deleted since the last paint must not be shown or listed.
    if (CurrentProblem) DropVanishedVariants(hit, CurrentProblem->Variants);
    else hit = TVariantIconHit{};
    BranchIconPosition = hit.Position;
    BranchIconVariants = hit.Variants;
    CurrentVariantSelection = hit.Selection;
    variants = hit.Variants;
    return true;
}

void OnLeftButtonDown(LPARAM point)
{
    InSizeMove = false;
    ApplyPendingResize();
    // While a solve or an analysis shows a found move on the board, the board is theirs: presses are ignored.
    if (MovePresentationActive) return;
    const int x = (short)LOWORD(point), y = (short)HIWORD(point);
    if (!CurrentProblem || !DisplayedChessboard || IsShownProblemBusy()) return;
    const int square = BoardSquareAtPoint(x, y);
    if (IsInPositionSettingMode()) {
        if (square >= 0 && DisplayedChessboard->Fields[square]) StartDrag(square);
        if (IsInPalette(x, y)) {
            SelectedPaletteFigure = PaletteFigureAt(x, y);
            InvalidateMainWindow();
        }
        return;
    }
    if (square < 0 || DisplayedChessboard->PliesLeft == 0) return;
    const u8 colour = DisplayedChessboard->IsWhiteToMove() ? FC_WHITE : FC_BLACK;
    if (DisplayedChessboard->Fields[square] & colour) StartDrag(square);
}

void OnBoardButtonUp(int x, int y, bool bMiddle)
{
    TDepthGuard guard;
    if (!guard.bEntered) return;
    DragMoveIllegal = false;
    StartFromButtonCorner = x <= 14 && y >= 462 && y <= 476;
    // While a found move is shown on the board, only the start/stop button acts, and only on a running run.
    if (MovePresentationActive) {
        if (CurrentProblem && IsOnStartButton(x, y) && IsRunActive() && !StopFromStartButton) {
            OnStartButtonClick(x, bMiddle);
        }
        return;
    }
    if (bMiddle) {
        if (CurrentProblem && IsOnStartButton(x, y) && !StopFromStartButton) OnStartButtonClick(x, true);
        return;
    }
    if (!CurrentProblem) {
        EndDrag();
        return;
    }
    // The watched-thread selector: above its middle the next thread, below it the previous one.
    if (PeekThreadRect.right > PeekThreadRect.left && IsPointInRect(PeekThreadRect, x, y)) {
        const bool bForward = y - PeekThreadRect.top < (PeekThreadRect.bottom - PeekThreadRect.top + 1) / 2;
        SelectWatchedThread(StepWatchedThread(ProgressDisplay.WatchedThread.load(), bForward, GetWatchedThreadMaximum(*CurrentProblem)),
                            GetTickCount64());
        UpdateMenusAndTooltips();
        InvalidateMainWindow();
    }
    const bool bSetting = IsInPositionSettingMode();
    // The controls come first, also for a figure dragged in play mode: let go on one of them, the drag ends
    // unchanged and the control acts (the lists refuse while a drag is under way, and their clicks pass on).
    if (HandlePanelClick(x, y)) return;
    // A figure dragged in play mode and let go anywhere else: the drag move (off the board it makes none).
    if (!bSetting && DragSquare >= 0) {
        HandleDragMove(x, y);
        return;
    }
    // The list tabs (laid out only while they are shown): the click goes on to the tests below.
    if (MovesTabRect.right > MovesTabRect.left && IsPointInRect(MovesTabRect, x, y)) {
        DetailsTabSelected = false;
        InvalidateMainWindow();
    } else if (DetailsTabRect.right > DetailsTabRect.left && IsPointInRect(DetailsTabRect, x, y)) {
        DetailsTabSelected = true;
        InvalidateMainWindow();
    }
    if (IsPointInRect(HandToolRect, x, y)) {
        EndDrag();
        TogglePositionSettingMode();
        return;
    }
    if (IsPointInRect(RedoMoveRect, x, y)) {
        EndDrag();
        if (!IsShownProblemBusy() && !IsRunActive() && !GetRedoMoveList(-1).empty()) RedoMove(false);
        return;
    }
    if (IsPointInRect(MoveBackRect, x, y)) {
        EndDrag();
        if (!IsShownProblemBusy() && !IsRunActive()) TakeBackMove(true, false);
        return;
    }
    if (IsLaidOut(SaveRect) && IsPointInRect(SaveRect, x, y) && HasUnsavedChanges()) {
        EndDrag();
        SaveChangesNow();  // says "Error saving to file" when the file could not be written
        return;
    }
    if (IsPointInRect(StipulationArrowsRect, x, y)) {
        EndDrag();
        // The rectangle's height, 30: its bottom row belongs to it, so the bottom minus the top is one less.
        const int height = StipulationArrowsRect.bottom - StipulationArrowsRect.top + 1;
        if (AdjustStipulation(y - StipulationArrowsRect.top <= height / 2 ? +1 : -1)) return;
    }
    if (bSetting && (DragSquare >= 0 || BoardSquareAtPoint(x, y) >= 0) && HandleSettingModeBoardClick(x, y)) return;
    EndDrag();
    if (bSetting && IsInPalette(x, y)) {
        SelectedPaletteFigure = PaletteFigureAt(x, y);
        InvalidateMainWindow();
        return;
    }
    if (IsOnStartButton(x, y)) {
        // The second release of a double click is a release like any other: a double click is two clicks.
        if (!StopFromStartButton) OnStartButtonClick(x, false);
        return;
    }
    // The arrows navigate as the commands do, and their errors (a start position illegal for its task) are
    // shown as the commands' are.
    try {
        if (y <= 30 && x <= 30) NavigateToProblem(-1, false, true, true);
        else if (y <= 30 && x >= 598) NavigateToProblem(+1, false, true, true);
    } catch (...) {
        ShowCurrentExceptionAsCommandError();
    }
}

void OnRightButtonDown(LPARAM point)
{
    if (MovePresentationActive) return;  // a found move is being shown on the board
    const int x = (short)LOWORD(point), y = (short)HIWORD(point);
    if (!CurrentProblem || !DisplayedChessboard) return;
    if (ShowThreadLineMenu(x, y)) return;
    StartFromButtonCorner = x <= 14 && y >= 462 && y <= 476;
    // The problem number: the list of the problems with their descriptions, as Select problem from list, which
    // closes a number box still open first (an open box would keep the list from opening).
    if (IsPointInRect(ProblemNumberRect, x, y)) {
        CloseProblemNumberBox();
        ShowProblemComboBox(true);
        return;
    }
    if (IsOnStartButton(x, y)) {
        OnStartButtonRightClick();
        return;
    }
    const int square = BoardSquareAtPoint(x, y);
    if (square >= 0) {
        if (!IsShownProblemBusy() && IsInPositionSettingMode() && CurrentProblem->StartBoard->Fields[square]) {
            // Every editor of the start position records an undo snapshot of it first (the rule of the
            // position-setting mode, which this click is one of), so that Ctrl+Z brings the figure back.
            RecordStartPositionEdit();
            CurrentProblem->StartBoard->Fields[square] = 0;
            // The expected keys, the first-move order and the keys found belong to the position before the
            // edit: kept, a saved file would state them as the solution of another position, a wrong one
            // (the figure they name may be the one just taken off). The undo record keeps them for Ctrl+Z.
            ForgetAnswersIfEdited(*CurrentProblem);
            CurrentProblem->StartBoard->RecomputeFromSquares(false);
            ShowPrecalculatedResultForDisplayedBoard();
            InvalidateMainWindow();
        }
        return;
    }
    if (IsPointInRect(MoveBackRect, x, y)) {
        RunRightClickMoveSteps(CountMovesToTakeBack(*DisplayedChessboard, CurrentProblem->StartBoard, 10), [](bool bMoreFollow) {
            const TChessboard* before = DisplayedChessboard;
            TakeBackMove(true, bMoreFollow);
            return DisplayedChessboard != before;
        });
        return;
    }
    if (IsPointInRect(RedoMoveRect, x, y)) {
        // Every step runs, as Redo move does: one whose move is no longer legal says "Illegal move" and keeps
        // its entry, and the next step tries that entry again; a step that finds the list empty does nothing.
        RunRightClickMoveSteps((int)std::min<size_t>(GetRedoMoveList(-1).size(), 10), [](bool bMoreFollow) {
            RedoMove(bMoreFollow);
            return true;
        });
        return;
    }
    if (IsPointInRect(StipulationArrowsRect, x, y) && !IsShownProblemBusy() && IsInPositionSettingMode()) {
        const int height = StipulationArrowsRect.bottom - StipulationArrowsRect.top + 1;  // 30, as for the left click
        AdjustStipulation(y - StipulationArrowsRect.top > height / 2 ? -10 : +10);
        return;
    }
    if (IsPointInRect(AddTagRect, x, y)) {
        OpenTagCombo(true);
        return;
    }
    POINT screen{x, y};
    ClientToScreen(MainWindow, &screen);
    const int link = FindDescriptionLinkAt(x, y);
    if (link >= 0) {
        SelectedLinkIndex = link;
        TrackPopupMenu(ContextPopup(DescriptionLinkMenu), TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0,
                       MainWindow, nullptr);
        return;
    }
    TVariantSet through;
    if (FindVariantsThroughMovesPanelCell(x, y, through)) {
        ShowVariantListMenu(x, y, screen);
        return;
    }
    if (ShowMoveCommentMenu(x, y, screen)) return;
    if (IsPointInRect(MainVariantMarkRect, x, y)) ShowVariantMenu(screen);
}
