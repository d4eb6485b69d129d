#include "app/board/BoardCommands.h"

#include <cstring>

#include "app/model/RegisterVerdicts.h"
#include "app/state/GuiThread.h"

#include "app/program/SolutionTexts.h"
#include "app/model/BoardTexts.h"
#include "app/model/BoardTransforms.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/state/ShellState.h"
#include "app/model/MoveRedoLists.h"
#include "app/state/ControlState.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/WindowMessages.h"
#include "core/BoardQueries.h"
#include "core/ChessException.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemRegisters.h"
#include "search/boardtests/StalemateTests.h"
#include "search/driver/SolveProblem.h"
#include "search/probes/HeuristicHooks.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/analysis/ThreatSearch.h"
#include "solving/results/SolveReportTexts.h"
#include "solving/control/SolvingWindow.h"
#include "solving/tools/PrecalcCheckCommand.h"
#include "solving/tools/RegisterBrowsing.h"

namespace {

const bool RedoQueryInstalled =
    (SetCurrentRedoProblemQuery([]() -> int32_t { return CurrentProblem ? CurrentProblem->Id : -1; }), true);

void Inform(TBoardText text) { ShowMessage(MainWindow, BoardText(text), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION); }

bool IsCurrentProblemBusy() { return IsCurrentProblemBeingSolved(); }

bool IsBoardAtRoot(const TChessboard& board) { return board.PliesLeft == board.RootPliesLeft; }

void TakeBackToRoot(bool bClearStatus = true)
{
    while (DisplayedChessboard && CurrentProblem && DisplayedChessboard != CurrentProblem->StartBoard &&
           !IsBoardAtRoot(*DisplayedChessboard)) {
        const TChessboard* before = DisplayedChessboard;
        const bool bParentAtRoot = DisplayedChessboard->Parent && IsBoardAtRoot(*DisplayedChessboard->Parent);
        TakeBackMove(bClearStatus, !bParentAtRoot);
        if (DisplayedChessboard == before) break;  // nothing more can be taken back
    }
}

bool RefuseWhileBusy()
{
    if (!IsCurrentProblemBusy()) return false;
    Inform(TBoardText::AnalysisPending);
    return true;
}

bool ConfirmOnStartPosition(TBoardText question)
{
    if (!CurrentProblem || DisplayedChessboard == CurrentProblem->StartBoard) return true;
    return ShowMessage(MainWindow, BoardText(question), Tr(TMsg::CaptionQuestion), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// The common start of the transforms; false when the command ends here.
bool PrepareTransform(TBoardText question)
{
    if (!CurrentProblem || !CurrentProblem->StartBoard || RefuseWhileBusy()) return false;
    // A variant's animation or the main-variant play would go on playing its moves onto the changed board:
    // refused as a solve is.
    if (VariantAnimationState.load() != 0 || MainVariantRunState.load() != 0) {
        Inform(TBoardText::AnalysisPending);
        return false;
    }
    if (!ConfirmOnStartPosition(question)) return false;
    TakeBackToRoot();
    if (DisplayedChessboard != CurrentProblem->StartBoard) SetDisplayedChessboard(CurrentProblem->StartBoard, false, true);
    GetRedoMoveList(-1).clear();
    RecordStartPositionEdit();
    return true;
}

void ApplyTopRecord(std::deque<TPositionEditRecord>& from, std::deque<TPositionEditRecord>& to)
{
    if (!CurrentProblem || !CurrentProblem->StartBoard || from.empty()) return;
    const bool bSolving = IsCurrentProblemBusy();
    const bool bUndo = &from == &EditUndoStack;
    if (bSolving && !(bUndo ? CanUndoEditWhileSolving(*CurrentProblem) : CanRedoEditWhileSolving(*CurrentProblem))) return;
    to.emplace_back(*CurrentProblem->StartBoard);
    const TPositionEditRecord record = from.back();
    if (!bSolving) {
        TakeBackToRoot();
        GetRedoMoveList(-1).clear();
    }
    const TEditApplied applied = ApplyEditRecord(*CurrentProblem, record, !bSolving);
    // Other variants: with the option on, the start board is made whole again and the main variant of the
    // record is shown as for a problem just shown.
    if (applied.bVariants && EngineSettings.ShowMainVariant) {
        CurrentProblem->StartBoard->RecomputeFromSquares(true);
        if (void (*redisplay)() = MainVariantRedisplay.load()) redisplay();
    }
    from.pop_back();
    if (!bSolving) {
        // The solved-position register follows the restored start position at once, not only when the
        // position-setting mode is left: an undo in play mode never leaves it, and a register still rooted
        // at the position before the undo would lend its stored answer to the restored one (the start button
        // would show a mate or an answer known that belongs to the other position).
        AfterStartPositionChange();
        // The status line spoke of the position before the undo or redo: in the position-setting mode it
        // shows the material (and the precalculated verdict) of the position now set, as after every edit;
        // otherwise it has nothing left to say.
        if (IsInPositionSettingMode()) ShowPrecalculatedResultForDisplayedBoard();
        else SetStatusText(L"");
    }
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
}

}  // namespace

std::atomic<void (*)()> MainVariantRedisplay{nullptr};

bool IsShownProblemBusy() { return IsCurrentProblemBusy(); }

void RecordStartPositionEdit()
{
    if (!CurrentProblem || !CurrentProblem->StartBoard) return;
    RecordPositionEdit(*CurrentProblem->StartBoard, true, nullptr, nullptr);
    UpdateMenusAndTooltips();
}

namespace {

// The solved-problem register follows the start position; a contradiction in the position's files is shown
// (the position stays as the user set it, the register with the records before the contradiction).
void TieRegisterShowingError(TProblemContext& problem, const u8* fields)
{
    const std::string error = TieSolvedProblemRegisterOrMessage(problem, fields);
    if (!error.empty()) ShowMessage(MainWindow, AnsiToWide(error), Tr(TMsg::CaptionError), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void AfterStartPositionChange()
{
    if (!CurrentProblem || !CurrentProblem->StartBoard) return;
    TieRegisterShowingError(*CurrentProblem, CurrentProblem->StartBoard->Fields);
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
}

bool TogglePositionSettingMode()
{
    if (!CurrentProblem || !CurrentProblem->StartBoard) return false;
    if (IsCurrentProblemBusy()) {
        Inform(TBoardText::ToolUnavailableWhileAnalysing);
        return IsNotInPositionSettingMode();
    }
    TChessboard& start = *CurrentProblem->StartBoard;
    if (IsInPositionSettingMode()) {
        bool bResult = true;
        const u16 plies = OddStipulation(CurrentProblem->Plies);
        start.PliesLeft = start.RootPliesLeft = plies;
        try {
            CheckStartPositionForTask(start, plies, true, nullptr);
        } catch (const ChessException& error) {
            ShowMessage(MainWindow, AnsiToWide(error.Message), Tr(TMsg::CaptionError), MB_OK | MB_ICONEXCLAMATION);
            bResult = false;
        } catch (const std::string& error) {
            ShowMessage(MainWindow, AnsiToWide(error), Tr(TMsg::CaptionError), MB_OK | MB_ICONEXCLAMATION);
            bResult = false;
        } catch (const std::wstring& error) {
            ShowMessage(MainWindow, error, Tr(TMsg::CaptionError), MB_OK | MB_ICONEXCLAMATION);
            bResult = false;
        }
        PlayModeAtStart = true;
        TieRegisterShowingError(*CurrentProblem, start.Fields);
        SetStatusText(L"");
        SetDisplayedChessboard(&start, false, false);
        return bResult;
    }
    PlayModeAtStart = false;
    GetRedoMoveList(-1).clear();
    if (CurrentProblem->Type == PT_GAME) {
        // The game's position becomes the position to edit, and the moves that led to it are gone; Cancel
        // keeps the game shown, and so the play mode.
        if (ShowMessage(MainWindow, BoardText(TBoardText::GameEditQuestion), Tr(TMsg::CaptionQuestion),
                        MB_OKCANCEL | MB_ICONQUESTION) == IDOK &&
            DisplayedChessboard) {
            if (DisplayedChessboard != &start) std::memcpy(start.Fields, DisplayedChessboard->Fields, 64);
            start.RecomputeFromSquares(true);
            SetDisplayedChessboard(&start, false, false);
        }
    } else {
        SetDisplayedChessboard(&start, false, false);
    }
    // The verdict of the position to edit, also when Cancel kept a game's later position on the board.
    ShowPrecalculatedResultForBoard(start);
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
    return false;
}

bool AdjustStipulation(int moves)
{
    if (!CurrentProblem || IsCurrentProblemBusy() || !IsInPositionSettingMode()) {
        Inform(TBoardText::StipulationToolUnavailable);
        return false;
    }
    RecordStartPositionEdit();
    ChangeStipulationBy(*CurrentProblem, moves);
    ReapplyProgressPanelSize();
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
    return true;
}

void UndoPositionEdit() { ApplyTopRecord(EditUndoStack, EditRedoStack); }
void RedoPositionEdit() { ApplyTopRecord(EditRedoStack, EditUndoStack); }

// The transforms leave the variants, tags and sort indications as they are, but not the answers of the old
// position (its expected keys and first-move order, the keys found): they name squares that now hold other
// figures or none, and a saved file would state them as the solution of the new position, a wrong one.
// The edit record keeps them for Ctrl+Z.
void ShiftStartPosition(int direction)
{
    if (!PrepareTransform(TBoardText::ShiftQuestion)) return;
    ShiftProblemPosition(*CurrentProblem, direction);
    ForgetAnswersIfEdited(*CurrentProblem);
    AfterStartPositionChange();
}

void RotateStartPosition()
{
    if (!PrepareTransform(TBoardText::RotationQuestion)) return;
    RotateProblemPosition(*CurrentProblem);
    ForgetAnswersIfEdited(*CurrentProblem);
    AfterStartPositionChange();
}

void SwapStartPositionColours()
{
    if (!PrepareTransform(TBoardText::SwapQuestion)) return;
    SwapProblemColours(*CurrentProblem);
    ForgetAnswersIfEdited(*CurrentProblem);
    AfterStartPositionChange();
}

void TakeBackMove(bool bClearStatus, bool bNoLookup)
{
    // Not while the shown problem is being solved: an analysis of a later position searches the shown board and
    // the slots below it, which a move taken back or redone would change under the running search.
    if (!CurrentProblem || !DisplayedChessboard || IsCurrentProblemBusy()) return;
    TChessboard* shown = DisplayedChessboard;
    if (shown == CurrentProblem->StartBoard) return;
    const int depth = (int)shown->RootPliesLeft - (int)shown->PliesLeft;
    if (depth <= 0 || !shown->Parent) return;
    GetRedoMoveList(-1).push_back(GetLastMoveString(*shown));
    if (depth == 1 || shown->Parent == CurrentProblem->StartBoard) {
        PlayModeAtStart = true;
        SetDisplayedChessboard(CurrentProblem->StartBoard, false, bNoLookup);
    } else {
        SetDisplayedChessboard(shown->Parent, false, bNoLookup);
    }
    if (bClearStatus) SetStatusText(L"");
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

void TakeBackAllMoves(bool bClearRedo, bool bClearStatus)
{
    if (!CurrentProblem) return;
    if (DisplayedChessboard != CurrentProblem->StartBoard) TakeBackToRoot(bClearStatus);
    if (bClearRedo) GetRedoMoveList(-1).clear();
}

std::wstring ThreatOrStalemateText(TChessboard& board, bool bFreshHeuristics)
{
    std::wstring status;
    if (board.IsWhiteToMove() || !board.Problem || board.Problem->Type != PT_MATE) return status;
    if (IsBlackStalemated(board)) return BoardText(TBoardText::Stalemate);
    if (bFreshHeuristics) {
        // The threats are looked for without the special heuristics the board inherited from its parent.
        board.Heur = 0;
        board.HeurParams = ComputeHeurParams(board);
    }
    TShortestMateMap threats;
    try {
        if (FindThreatAfterBlackPass(board, 7, threats) != 0) AppendThreatText(status, threats, false);
    } catch (...) {
        // A search that gives up leaves the threat out; the move itself stands.
    }
    return status;
}

std::wstring MoveTextAfterMove(TChessboard& board, bool bFreshHeuristics)
{
    std::wstring status = ThreatOrStalemateText(board, bFreshHeuristics);
    if (status.empty()) {
        const int kind = GetMateKind(board, true);
        if (kind) status = GetMateKindText(kind);
        else GetLastMoveNoMateText(board, status);
    }
    return status;
}

bool StatusAfterDragMove(TChessboard& board, std::wstring& status)
{
    status = MoveTextAfterMove(board);
    if (!board.IsWhiteToMove()) return true;
    bool bLeave = false;
    const std::wstring verdict = RegisterVerdictAfterBlackMove(board, board.Problem, &bLeave);
    if (bLeave) return false;
    if (!verdict.empty()) status = verdict;
    return true;
}

void RedoMove(bool bNoLookup)
{
    // Not while the shown problem is being solved (see TakeBackMove).
    if (!CurrentProblem || !DisplayedChessboard || IsCurrentProblemBusy()) return;
    TRedoMoveList& list = GetRedoMoveList(-1);
    if (list.empty()) return;
    TChessboard& shown = *DisplayedChessboard;
    const TRedoMove next = list.back();
    // A redo list can outlast a stipulation made shorter meanwhile: a move made with no plies left would wrap the
    // board's count of remaining plies, so such a move is as illegal as one the position no longer allows.
    if (!shown.PlyStack || shown.PliesLeft == 0 || !shown.RecomputeFromSquares(false) || !IsMoveLegal(shown, next.Move)) {
        Inform(TBoardText::IllegalMove);
        return;
    }
    TChessboard* child = shown.PlyStack->ChildSlot(shown.PliesLeft);
    *child = shown;
    child->Parent = &shown;
    TMove move{next.Move.From, next.Move.To, next.Move.PromotionType(), 0};
    const bool bWhiteMoves = shown.IsWhiteToMove();
    const bool bMade = bWhiteMoves ? child->MakeWhiteMoveForGUI(&move) : child->MakeBlackMoveForGUI(&move) != 0;
    // A move the make-move routine refuses is not shown: the copy then holds a move half made (a board no game
    // reaches), and showing it would put that position on the board as the game's. The entry stays, as for a
    // move no longer legal.
    if (!bMade) {
        Inform(TBoardText::IllegalMove);
        return;
    }
    // A redone White move reports what the position offers; a redone Black move leaves the status empty. Neither
    // asks the registers: their verdicts belong to a move made by hand.
    const std::wstring status = bWhiteMoves ? MoveTextAfterMove(*child, false) : std::wstring();
    SetDisplayedChessboard(child, false, bNoLookup);
    list.pop_back();
    SetStatusText(status);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

void ShowPrecalculatedResultForDisplayedBoard()
{
    if (DisplayedChessboard) ShowPrecalculatedResultForBoard(*DisplayedChessboard);
}

void ShowPrecalculatedResultForBoard(TChessboard& board)
{
    TPrecalcCheckUi ui = MakePrecalcToolUi();
    // The loading text shows before the type loads: the window is painted at once, on the GUI thread.
    ui.PaintNow = [] {
        auto paint = [] {
            InvalidateMainWindow();
            if (MainWindow) UpdateWindow(MainWindow);
        };
        if (IsGuiThread()) paint();
        else PostToGuiThread(paint);
    };
    ShowPrecalculatedResultForPosition(board, ui);
}
