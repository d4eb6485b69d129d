/*
 * Dispatches the commands of the main window. OnCommand splits the message into a context, sends
 * the variant-list and processor-affinity ranges straight to their functions and looks up the
 * other ids in a constant table whose row names the handler. Accelerators and twin menu items are
 * first mapped to a row by the alias list, while the context keeps the id that arrived. RunHandler
 * turns an exception of a table handler into a message box. The menu refresh gets the same table
 * during static initialisation, so a command's availability rule and its handler stand in one row.
 */
#include "app/commands/CommandTable.h"

#include "app/commands/BoardCommandHandlers.h"

#include <exception>
#include <iterator>
#include <string>

#include "platform/LanguageTexts.h"
#include "app/program/AboutText.h"
#include "app/state/BusyIndicator.h"
#include "app/state/ShellState.h"
#include "app/program/CommandIds.h"
#include "app/state/MenuBuilder.h"
#include "app/files/ProblemFileCommands.h"
#include "platform/Options.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/ProblemNavigation.h"
#include "app/files/ProblemNumberBox.h"
#include "app/commands/PrecalcToolCommands.h"
#include "app/commands/PrecalcStatusCommand.h"
#include "app/commands/SolveCommands.h"
#include "app/commands/TempRegisterCommands.h"
#include "app/commands/RegressionTest.h"
#include "app/commands/ToolCommands.h"
#include "app/files/UnsavedChanges.h"
#include "app/clipboard/ClipboardCommands.h"
#include "app/clipboard/OutsidePrograms.h"
#include "app/variants/CommentEdits.h"
#include "app/variants/TagCombo.h"
#include "app/variants/VariantWindow.h"
#include "app/state/WindowUtils.h"
#include "app/state/MenuState.h"
#include "app/commands/FindCommands.h"
#include "app/state/WindowMessages.h"
#include "solving/dialogs/OptionsDialog.h"
#include "solving/control/SolvingControl.h"

namespace {

using A = TAvailability;

// Ids that the table names and that do nothing by design (Ctrl+P, the help-mate type, the precalculation
// item, the variant-name box).
void OnNoAction(const TCommandContext&) {}

// Sends WM_CLOSE instead of destroying the window here, so the exit command is treated like any
// other request to close. SendMessageW returns only after the message was handled, when the window
// may already be gone, so nothing here may use it afterwards.
void OnExit(const TCommandContext& context) { SendMessageW(context.window, WM_CLOSE, 0, 0); }

void OnAbout(const TCommandContext&)
{
    ShowMessage(MainWindow, BuildAboutText(), Tr(TMsg::CaptionAbout), MB_OK | MB_ICONINFORMATION);
}

void OnOptions(const TCommandContext&) { OpenOptionsDialog(AppInstance, MainWindow, RefreshAnalysisOrderMenuTexts); }

void OnPriority(const TCommandContext& context)
{
    // The index is the id's distance from CMD_PRIORITY_HIGH, so the five priority ids must be
    // consecutive and in the order of this array, from the highest class to the lowest.
    // CMD_PRIORITY_HIGH gives 0; the id two above it gives 2, NORMAL_PRIORITY_CLASS. An id outside
    // these five must not be given this handler, as it would index outside the array.
    static constexpr DWORD Classes[] = {HIGH_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                        BELOW_NORMAL_PRIORITY_CLASS, IDLE_PRIORITY_CLASS};
    SetPriorityClass(GetCurrentProcess(), Classes[context.id - CMD_PRIORITY_HIGH]);
    UpdateMenusAndTooltips();
}

void OnLanguage(const TCommandContext& context)
{
    // The language number is the id's distance from the Polish command, so Polish is 0 and the
    // language ids must keep the order of the language numbers. It is set first, so that the
    // repaint and the menu update work with the new number.
    LanguageId = context.id - CMD_LANGUAGE_POLISH;
    InvalidateRect(MainWindow, nullptr, FALSE);
    UpdateMenusAndTooltips();
}

void OnPrecalcFilesStatus(const TCommandContext&)
{
    // The question comes first because its answer is the second argument. The resume command below
    // asks nothing: it passes true there, and the displayed board in place of the null pointer.
    ShowPrecalculatedFilesStatus(MainWindow, AskPrecalcFilesVerification(MainWindow), nullptr);
}

void OnPrecalcFilesStatusResume(const TCommandContext&) { ShowPrecalculatedFilesStatus(MainWindow, true, DisplayedChessboard); }

void OnRotateView(const TCommandContext&)
{
    // Only the flag of the view changes; the command that works on the position itself is
    // RotateStartPosition in OnBoardCommand. Nothing is drawn here: InvalidateRect marks the whole
    // client area, without erasing the background, and the board is redrawn at the next WM_PAINT.
    BoardViewRotated = !BoardViewRotated;
    InvalidateRect(MainWindow, nullptr, FALSE);
}

void OnToggleProgressPanel(const TCommandContext&) { ToggleProgressPanelSize(true); }

void OnTrayShow(const TCommandContext& context)
{
    // The window is restored before the icon goes, so the user has one or the other on the screen
    // throughout. SW_RESTORE also brings a minimised window back to its former size, which SW_SHOW
    // alone would not do.
    ShowWindow(context.window, SW_RESTORE);
    RemoveTrayIcon();
    ShowWindow(context.window, SW_SHOW);
}

// How long the close waits for the threads that use the problems and the registers to end. A stop lands
// within a fraction of a second; a thread still running after this is left to the end of the process. The
// bound is kept: a close that waited for ever for a thread that does not end would never end the program.
constexpr ULONGLONG kCloseThreadWaitMs = 8000;

// The close once the user agreed: the solves are stopped, the regression test ends, the window goes. The problems
// and the registers are freed only after the message loop, and only when every thread that uses them ended; so
// besides the stop the close keeps these, each against a fault:
// - no solve starts any more (a next solve of the main-variant play, posted by a thread that ends, or a command
//   dispatched while the close waits): started after the stop, it would search problems that are freed next;
// - the regression test is stopped and waited for, also when the close comes from the notification area: left
//   running, it would start the next problem's solve after the stop, on problems freed after the loop, and its
//   thread object, still joinable at the exit, would end the process abnormally;
// - the variant animation is stopped and waited for: its thread plays moves on the problems' boards, and its
//   thread object, joinable at the exit, would end the process abnormally as well.
// bRemoveTrayIcon: the close from the notification area's menu, whose icon goes just before the window.
void CloseProgramWindow(HWND window, bool bRemoveTrayIcon)
{
    // Taking the time once makes kCloseThreadWaitMs a single allowance that the solvers, the
    // animation and the test draw on, instead of a new full wait for the test.
    const ULONGLONG start = GetTickCount64();
    RefuseNewSolves(true);
    RegressionTestRunning = false;
    bool bEnded = StopAllSolvers((uint32_t)kCloseThreadWaitMs);
    StopVariantAnimationAndWait();
    const ULONGLONG spent = GetTickCount64() - start;
    // The test gets what is left: when the steps before took 3000 ms, it may take 8000 - 3000 =
    // 5000 ms. The times are unsigned, so without the comparison 8200 ms spent would wrap to a
    // huge wait instead of giving 0. The result has its own variable so that the join is made even
    // when bEnded is already false.
    const bool bTestEnded = JoinRegressionTestThread((unsigned)(spent < kCloseThreadWaitMs ? kCloseThreadWaitMs - spent : 0));
    bEnded = bEnded && bTestEnded;
    // Zero when the solvers and the test all ended; otherwise the solve threads still alive plus
    // one for an unfinished test. With two live solve threads and the test still running it is 3.
    ThreadsLeftAtClose = bEnded ? 0 : (int)CountLiveSolveThreads() + (bTestEnded ? 0 : 1);
    // The icon is removed while its window still exists, since the window is gone by the time
    // DestroyWindow returns.
    if (bRemoveTrayIcon) RemoveTrayIcon();
    DestroyWindow(window);
}

void OnTrayClose(const TCommandContext& context)
{
    // The user is asked before anything is stopped here, so after a refusal this function has
    // touched neither the solves nor the icon nor the window.
    if (!CanCloseProgram()) return;
    CloseProgramWindow(context.window, true);
}

void OnRemainingMovesCheckbox(const TCommandContext& context)
{
    // In a control's notification lParam is the control's handle, so the box itself is asked for
    // its state. The flag is read from the box, not toggled, and therefore cannot drift from what
    // the box shows.
    ShowRemainingMoves = SendMessageW((HWND)context.lParam, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void OnViewedHistory(const TCommandContext& context)
{
    // The step is made first and the problem index read after it, so the index belongs to the new
    // place in the history. A step that reports false leads to no navigation. The call passes an
    // index with true, where the next and previous commands pass a step of +1 or -1 with false.
    if (StepViewedProblemHistory(context.id == CMD_PREVIOUSLY_VIEWED ? -1 : +1))
        NavigateToProblem((int32_t)GetViewedProblemAtIndex(), true, false, true);
}

void OnOpenDefaultFile(const TCommandContext&)
{
    const std::wstring path = GetDefaultProblemFilePath();
    OpenProblemFile(&path, false);
}

void OnOpenSampleFile(const TCommandContext&)
{
    const std::wstring path = GetSampleProblemFilePath();
    OpenProblemFile(&path, false);
}

void OnOpenFile(const TCommandContext&) { OpenProblemFile(nullptr, false); }
void OnSaveFile(const TCommandContext&) { SaveProblemFile(); }
void OnSaveFileAs(const TCommandContext&) { SaveProblemFileAs(); }
void OnNewFile(const TCommandContext&) { NewProblemFile(); }
void OnAppendProblems(const TCommandContext&) { AppendProblemsFromFile(); }
void OnRemoveListedProblems(const TCommandContext&) { RemoveProblemsListedInFile(); }
void OnImportTagSet(const TCommandContext&) { ImportTagSetFromFile(); }
void OnNextProblem(const TCommandContext&) { NavigateToProblem(+1, false, true, true); }
void OnPreviousProblem(const TCommandContext&) { NavigateToProblem(-1, false, true, true); }
void OnFirstProblem(const TCommandContext&) { GoToFirstProblem(); }
void OnLastProblem(const TCommandContext&) { GoToLastProblem(); }
void OnNewProblem(const TCommandContext&) { NewProblem(); }

void OnSelectProblemNumber(const TCommandContext& context)
{
    CloseProblemNumberBox();
    // Ctrl+Shift+G arrives under its own id.
    ShowProblemComboBox(context.id == CMD_SELECT_PROBLEM_FROM_LIST || context.id == ACC_SELECT_FROM_LIST);
}

void OnProblemNumberBox(const TCommandContext& context)
{
    // GoToSelectedProblem takes the packed wParam, so it is put together again from the two halves
    // that OnCommand had split; lParam is the handle of the box. Notifications named in neither
    // branch are ignored, so the box stays open when, for instance, its list drops down
    // (CBN_DROPDOWN).
    if (context.notification == CBN_SELCHANGE || context.notification == CBN_SELENDOK)
        GoToSelectedProblem(MAKEWPARAM(context.id, context.notification), (HWND)context.lParam);
    else if (context.notification == CBN_KILLFOCUS || context.notification == CBN_SELENDCANCEL || context.notification == 0x200)
        CloseProblemNumberBox();
}

void OnAddTag(const TCommandContext&) { OpenTagCombo(false); }
void OnRemoveTag(const TCommandContext&) { OpenTagCombo(true); }
void OnEditLastMoveComment(const TCommandContext&) { EditLastMoveComment(); }
void OnEditMoveComment(const TCommandContext&) { OpenCommentEdit(); }
void OnEditDescription(const TCommandContext&) { OpenDescriptionEdit(); }
void OnSaveMainVariant(const TCommandContext&) { SaveMovesAsMainVariant(); }
void OnShowMainVariant(const TCommandContext&) { DisplayMainVariant(true, true, false, true); }
void OnAnimateMainVariant(const TCommandContext&) { DisplayMainVariant(true, false, true, true); }
// Only raises the flag and returns, so the GUI thread does not wait for the animation to end. The
// close does need that wait and calls StopVariantAnimationAndWait instead.
void OnStopAnimation(const TCommandContext&) { StopVariantAnimation = true; }
void OnCopyVariants(const TCommandContext& context) { CopyVariantsToClipboard(context.id == CMD_COPY_VARIANTS_SHORT); }

void OnVariantCombo(const TCommandContext& context)
{
    // One name box serves five actions, and the mode passed tells which one it was opened for. A
    // new id for this handler needs a case here as well as a row in the table; without the case it
    // reaches the default and no box opens.
    switch (context.id) {
    case CMD_SAVE_VARIANT: OpenVariantNameCombo(VCM_SAVE); break;
    case CMD_SHOW_VARIANT: OpenVariantNameCombo(VCM_SHOW); break;
    case CMD_ANIMATE_VARIANT: OpenVariantNameCombo(VCM_ANIMATE); break;
    case CMD_RENAME_VARIANT: OpenVariantNameCombo(VCM_RENAME); break;
    case CMD_REMOVE_VARIANT: OpenVariantNameCombo(VCM_DELETE); break;
    default: break;
    }
}

void OnOpenReadme(const TCommandContext&) { OpenReadme(); }
void OnOpenManual(const TCommandContext&) { OpenHelpPicture(); }
void OnNewInstance(const TCommandContext&) { ShowPositionInNewInstance(); }
void OnLineCopyPosition(const TCommandContext&) { CopyHoveredLineProblemText(); }
void OnLineCopyFEN(const TCommandContext&) { CopyHoveredLineFENToClipboard(); }
// Works on SelectedLinkIndex, not on the mouse position, because the pointer has moved to the menu
// by the time the command arrives. The index must therefore be set before the menu is shown;
// outside 0 to 4 both link commands do nothing.
void OnLinkOpen(const TCommandContext&) { OpenSelectedDescriptionLink(); }
void OnLinkCopy(const TCommandContext&) { CopySelectedDescriptionLinkAddress(); }
void OnDescriptionEditControl(const TCommandContext& context) { OnDescriptionEditNotification(context.notification); }
void OnTagNameBoxControl(const TCommandContext& context) { OnTagComboNotification(context.notification); }
void OnCommentEditControl(const TCommandContext& context) { OnCommentEditNotification(context.notification); }

// Each id should have one row, as the search stops at the first match. A new id must also lie
// between kFirstTableCommand and kLastTableCommand and outside the variant-list and affinity
// ranges, or OnCommand never looks it up here. The order of the rows has no other effect on
// dispatch. The two tag commands are the only rows whose last field is false; mind this when
// copying a row.
constexpr TCommand CommandTable[] = {
    // Files.
    {CMD_OPEN_DEFAULT_FILE, OnOpenDefaultFile, A::Unchanged, true},
    {CMD_OPEN_SAMPLE_FILE, OnOpenSampleFile, A::Unchanged, true},
    {CMD_OPEN_FILE, OnOpenFile, A::Unchanged, true},
    {CMD_SAVE_FILE, OnSaveFile, A::Unsaved, true},
    {CMD_SAVE_FILE_AS, OnSaveFileAs, A::Unchanged, true},
    {CMD_NEW_FILE, OnNewFile, A::Unchanged, true},
    {CMD_APPEND_PROBLEMS, OnAppendProblems, A::Unchanged, true},
    {CMD_NO_ACTION_127, OnNoAction, A::Unchanged, true},
    {CMD_REMOVE_LISTED_PROBLEMS, OnRemoveListedProblems, A::Unchanged, true},
    {CMD_EXIT, OnExit, A::Unchanged, true},
    {CMD_IMPORT_TAG_SET, OnImportTagSet, A::Unchanged, true},
    // Position, clipboard and board edits.
    {CMD_COPY_FULL_FEN, OnBoardCommand, A::Unchanged, true},
    {CMD_COPY, OnBoardCommand, A::Unchanged, true},
    {CMD_PASTE, OnBoardCommand, A::Unchanged, true},
    {CMD_PASTE_MIRROR, OnBoardCommand, A::Unchanged, true},
    {CMD_COPY_MOVES_LONG, OnBoardCommand, A::IdleAndMovesMade, true},
    {CMD_COPY_MOVES_SHORT, OnBoardCommand, A::IdleAndMovesMade, true},
    {CMD_TOGGLE_POSITION_SETTING, OnBoardCommand, A::Idle, true},
    {CMD_SWAP_COLOURS, OnBoardCommand, A::Unchanged, true},
    {CMD_ROTATE_POSITION, OnBoardCommand, A::Unchanged, true},
    {CMD_MOVE_BACK, OnBoardCommand, A::IdleAndMovesMade, true},
    {CMD_REDO_MOVE, OnBoardCommand, A::IdleAndRedoAvailable, true},
    {CMD_UNDO_EDIT, OnBoardCommand, A::UndoAvailable, true},
    {CMD_REDO_EDIT, OnBoardCommand, A::RedoEditAvailable, true},
    {CMD_STIPULATION_PLUS_1, OnBoardCommand, A::Idle, true},
    {CMD_STIPULATION_MINUS_1, OnBoardCommand, A::Idle, true},
    {CMD_STIPULATION_PLUS_10, OnBoardCommand, A::Idle, true},
    {CMD_STIPULATION_MINUS_10, OnBoardCommand, A::Idle, true},
    {CMD_COPY_VARIANTS_LONG, OnCopyVariants, A::HasVariants, true},
    {CMD_COPY_VARIANTS_SHORT, OnCopyVariants, A::HasVariants, true},
    {CMD_SHIFT_LEFT, OnBoardCommand, A::Unchanged, true},
    {CMD_SHIFT_RIGHT, OnBoardCommand, A::Unchanged, true},
    {CMD_SHIFT_UP, OnBoardCommand, A::Unchanged, true},
    {CMD_COPY_WITHOUT_VARIANTS, OnBoardCommand, A::Unchanged, true},
    {CMD_COPY_WITHOUT_VARIANTS_OR_TAGS, OnBoardCommand, A::Unchanged, true},
    {CMD_SHIFT_DOWN, OnBoardCommand, A::Unchanged, true},
    {CMD_COPY_FEN, OnBoardCommand, A::Unchanged, true},
    // Problem and solving.
    {CMD_SOLVE, OnSolveCommand, A::IdleWhiteToMove, true},
    {CMD_BEST_DEFENCE, OnBestDefenceCommand, A::IdleBlackToMoveWithPlies, true},
    {CMD_SOLVE_ALL, OnSolveAllCommand, A::IdleWhiteToMoveNoMoves, true},
    {CMD_BEST_DEFENCE_THOROUGH, OnBestDefenceCommand, A::IdleBlackToMoveWithPlies, true},
    {CMD_HEURISTICS_SOLVE, OnHeuristicsSolveCommand, A::IdleWhiteToMove, true},
    {CMD_HEURISTICS_SOLVE_ALL, OnHeuristicsSolveCommand, A::IdleWhiteToMove, true},
    {CMD_SOLVE_MAIN_VARIANT, OnSolveMainVariantCommand, A::IdleWithPlies, true},
    {CMD_STOP, OnStopSolvingCommand, A::NotIdle, true},
    {CMD_PAUSE, OnPauseCommand, A::CanPause, true},
    {CMD_PAUSE_ONE_THREAD, OnPauseOneThreadCommand, A::CanPauseOneThread, true},
    {CMD_RESUME, OnResumeCommand, A::CanResume, true},
    {CMD_SKIP_MOVE, OnSkipMoveCommand, A::Busy, true},
    {CMD_LINE_SKIP_MOVE, OnThreadLineSkipCommand, A::Unchanged, true},
    {CMD_LINE_SWAP_NEXT, OnThreadLineSkipCommand, A::Unchanged, true},
    {CMD_LINE_MOVE_LAST, OnThreadLineSkipCommand, A::Unchanged, true},
    // The problem types keep the state the refresh gives them by itself (the handler refuses during a solve).
    {CMD_TYPE_DIRECT_MATE, OnProblemTypeCommand, A::Unchanged, true},
    {CMD_TYPE_SELFMATE, OnProblemTypeCommand, A::Unchanged, true},
    {CMD_TYPE_HELPMATE, OnNoAction, A::Unchanged, true},
    {CMD_NEXT_PROBLEM, OnNextProblem, A::Unchanged, true},
    {CMD_PREVIOUS_PROBLEM, OnPreviousProblem, A::NotFirstProblem, true},
    {CMD_FIRST_PROBLEM, OnFirstProblem, A::Unchanged, true},
    {CMD_LAST_PROBLEM, OnLastProblem, A::Unchanged, true},
    {CMD_PREVIOUSLY_VIEWED, OnViewedHistory, A::HistoryBack, true},
    {CMD_RETURN_VIEWED, OnViewedHistory, A::HistoryForward, true},
    {CMD_NEW_PROBLEM, OnNewProblem, A::Unchanged, true},
    {CMD_SELECT_PROBLEM_NUMBER, OnSelectProblemNumber, A::Unchanged, true},
    {CMD_SELECT_PROBLEM_FROM_LIST, OnSelectProblemNumber, A::Unchanged, true},
    {CMD_FIND_PROBLEM, OnFindProblemCommand, A::Unchanged, true},
    {CMD_FIND_NEXT, OnFindNextCommand, A::FoundProblems, true},
    {CMD_FIND_PREVIOUS, OnFindPreviousCommand, A::FoundProblems, true},
    {CMD_FIND_SIMILAR, OnFindSimilarCommand, A::Unchanged, true},
    {CMD_ADD_TAG, OnAddTag, A::Unchanged, false},
    {CMD_REMOVE_TAG, OnRemoveTag, A::Unchanged, false},
    {CMD_EDIT_LAST_MOVE_COMMENT, OnEditLastMoveComment, A::IdleBelowRoot, true},
    {CMD_MOVE_CHOICE_GAME, OnMoveChoiceGameCommand, A::Unchanged, true},
    // Variants.
    {CMD_SAVE_MAIN_VARIANT, OnSaveMainVariant, A::CanSaveVariant, true},
    {CMD_SAVE_VARIANT, OnVariantCombo, A::CanSaveVariant, true},
    {CMD_SHOW_MAIN_VARIANT, OnShowMainVariant, A::HasMainVariant, true},
    {CMD_ANIMATE_MAIN_VARIANT, OnAnimateMainVariant, A::HasMainVariant, true},
    {CMD_SHOW_VARIANT, OnVariantCombo, A::VariantChoiceAllowed, true},
    {CMD_ANIMATE_VARIANT, OnVariantCombo, A::VariantChoiceAllowed, true},
    {CMD_STOP_ANIMATION, OnStopAnimation, A::AnimationRunning, true},
    {CMD_RENAME_VARIANT, OnVariantCombo, A::Unchanged, true},
    {CMD_REMOVE_VARIANT, OnVariantCombo, A::VariantChoiceAllowed, true},
    // Tools and diagnostics.
    {CMD_OPTIONS, OnOptions, A::Unchanged, true},
    {CMD_SORT_INDICATIONS, OnSortIndicationsCommand, A::Idle, true},
    {CMD_THREADS_HINT, OnThreadsHintCommand, A::Unchanged, true},
    {CMD_PRECALCULATION, OnNoAction, A::Unchanged, true},
    {CMD_CLEAR_TEMP_REGISTER, OnClearTempRegisterCommand, A::Idle, true},
    {CMD_SAVE_TEMP_REGISTER, OnSaveTempRegisterCommand, A::RegisterSaveAllowed, true},
    {CMD_SAVE_TEMP_REGISTER_AS, OnSaveTempRegisterAsCommand, A::RegisterSaveAllowed, true},
    {CMD_LOAD_TEMP_REGISTER, OnLoadTempRegisterCommand, A::Idle, true},
    {CMD_LOAD_TEMP_REGISTER_FROM, OnLoadTempRegisterFromCommand, A::Idle, true},
    {CMD_SHOW_POSITION_ID, OnShowPositionIdCommand, A::Unchanged, true},
    {CMD_REGRESSION_TEST, OnRegressionTestCommand, A::Idle, true},
    {CMD_QUICK_REGRESSION_TEST, OnRegressionTestCommand, A::Idle, true},
    {CMD_GLOBAL_REGISTER_STATUS, OnGlobalRegisterStatusCommand, A::Unchanged, true},
    {CMD_PRECALC_FILES_STATUS, OnPrecalcFilesStatus, A::Idle, true},
    {CMD_PRECALC_FILES_STATUS_RESUME, OnPrecalcFilesStatusResume, A::Idle, true},
    {CMD_MAX_MATE_NEXT, OnMaxMatePositionCommand, A::Idle, true},
    {CMD_MAX_MATE_PREVIOUS, OnMaxMatePositionCommand, A::Idle, true},
    {CMD_POSITION_INFORMATION, OnPositionInformationCommand, A::Idle, true},
    {CMD_NEXT_POSITION_OF_TYPE, OnAdjacentPositionOfTypeCommand, A::Idle, true},
    {CMD_PREVIOUS_POSITION_OF_TYPE, OnAdjacentPositionOfTypeCommand, A::Idle, true},
    {CMD_PASTE_POSITION_BY_INDEX, OnPastePositionByIndexCommand, A::Idle, true},
    {CMD_VERIFY_PRECALC_TYPE, OnVerifyPrecalcCommand, A::Idle, true},
    {CMD_VERIFY_PARTIAL_PRECALC, OnVerifyPrecalcCommand, A::Idle, true},
    {CMD_CHECK_FEN_FILE, OnCheckFenFileCommand, A::Unchanged, true},
    {CMD_HEURISTICS_VERDICT, OnHeuristicsVerdictCommand, A::Unchanged, true},
    // Process priority.
    {CMD_PRIORITY_HIGH, OnPriority, A::Unchanged, true},
    {CMD_PRIORITY_ABOVE_NORMAL, OnPriority, A::Unchanged, true},
    {CMD_PRIORITY_NORMAL, OnPriority, A::Unchanged, true},
    {CMD_PRIORITY_BELOW_NORMAL, OnPriority, A::Unchanged, true},
    {CMD_PRIORITY_LOW, OnPriority, A::Unchanged, true},
    // View, language, help and program.
    {CMD_ROTATE_VIEW, OnRotateView, A::Unchanged, true},
    {CMD_TOGGLE_PROGRESS_PANEL, OnToggleProgressPanel, A::Unchanged, true},
    {CMD_LANGUAGE_POLISH, OnLanguage, A::Unchanged, true},
    {CMD_LANGUAGE_ENGLISH, OnLanguage, A::Unchanged, true},
    {CMD_LANGUAGE_UKRAINIAN, OnLanguage, A::Unchanged, true},
    {CMD_ABOUT, OnAbout, A::Unchanged, true},
    {CMD_OPEN_README, OnOpenReadme, A::Unchanged, true},
    {CMD_OPEN_MANUAL, OnOpenManual, A::Unchanged, true},
    {CMD_TRAY_SHOW, OnTrayShow, A::Unchanged, true},
    {CMD_TRAY_CLOSE, OnTrayClose, A::Unchanged, true},
    // Progress-panel thread line, comments, description and links.
    {CMD_LINE_COPY_POSITION, OnLineCopyPosition, A::Unchanged, true},
    {CMD_LINE_COPY_FEN, OnLineCopyFEN, A::Unchanged, true},
    {CMD_LINE_NEW_INSTANCE, OnNewInstance, A::Unchanged, true},
    {CMD_EDIT_MOVE_COMMENT, OnEditMoveComment, A::Unchanged, true},
    {CMD_EDIT_DESCRIPTION, OnEditDescription, A::Unchanged, true},
    {CMD_LINK_OPEN, OnLinkOpen, A::Unchanged, true},
    {CMD_LINK_COPY, OnLinkCopy, A::Unchanged, true},
    // Child controls.
    {CTL_DESCRIPTION_EDIT, OnDescriptionEditControl, A::Unchanged, true},
    {CTL_PROBLEM_NUMBER_BOX, OnProblemNumberBox, A::Unchanged, true},
    {CTL_REMAINING_MOVES_CHECKBOX, OnRemainingMovesCheckbox, A::Unchanged, true},
    {CTL_TAG_NAME_BOX, OnTagNameBoxControl, A::Unchanged, true},
    {CTL_VARIANT_NAME_BOX, OnNoAction, A::Unchanged, true},
    {CTL_COMMENT_EDIT, OnCommentEditControl, A::Unchanged, true},
    {ACC_NO_ACTION_CTRL_P, OnNoAction, A::Unchanged, true},
};

// Accelerators and second menu items that share a command's action exactly.
constexpr TCommandAlias CommandAliases[] = {
    {ACC_OPEN_FILE, CMD_OPEN_FILE},
    {CMD_SAVE_FILE_TWIN, CMD_SAVE_FILE},
    {ACC_SAVE_FILE, CMD_SAVE_FILE},
    {ACC_COPY, CMD_COPY},
    {ACC_PASTE, CMD_PASTE},
    {ACC_SOLVE, CMD_SOLVE},
    {ACC_SOLVE_ALL, CMD_SOLVE_ALL},
    {ACC_SOLVE_MAIN_VARIANT, CMD_SOLVE_MAIN_VARIANT},
    {ACC_NEXT_PROBLEM, CMD_NEXT_PROBLEM},
    {ACC_PREVIOUS_PROBLEM, CMD_PREVIOUS_PROBLEM},
    {ACC_FIRST_PROBLEM, CMD_FIRST_PROBLEM},
    {ACC_LAST_PROBLEM, CMD_LAST_PROBLEM},
    {ACC_NEW_PROBLEM, CMD_NEW_PROBLEM},
    {ACC_SELECT_NUMBER, CMD_SELECT_PROBLEM_NUMBER},
    {ACC_SELECT_FROM_LIST, CMD_SELECT_PROBLEM_FROM_LIST},
    {ACC_FIND, CMD_FIND_PROBLEM},
    {ACC_FIND_NEXT, CMD_FIND_NEXT},
    {ACC_FIND_PREVIOUS, CMD_FIND_PREVIOUS},
    {ACC_TOGGLE_PROGRESS_PANEL, CMD_TOGGLE_PROGRESS_PANEL},
};

// Returns nullptr for an id without a row, which OnCommand takes as nothing to do.
const TCommand* FindInTable(uint16_t id)
{
    for (const TCommand& command : CommandTable)
        if (command.id == id) return &command;
    return nullptr;
}

void RunHandler(const TCommand& command, const TCommandContext& context)
{
    // An exception must not unwind through the system's dispatch code: report it and go on.
    try {
        command.handler(context);
    } catch (...) {
        ShowCurrentExceptionAsCommandError();
    }
}

}  // namespace

// To be called only inside a catch block: the bare throw raises the exception being handled once
// more, with its type kept, so that the clauses below can sort it. With no exception in hand the
// throw would end the process through std::terminate.
void ShowCurrentExceptionAsCommandError()
{
    try {
        throw;
    } catch (const std::exception& error) {
        ShowMessage(MainWindow, AnsiToWide(error.what()), Tr(TMsg::CaptionErrorOccurred), MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::string& error) {
        // A string thrown as such does not derive from std::exception and needs its own clause, or
        // its text would be lost in the last one.
        ShowMessage(MainWindow, AnsiToWide(error), Tr(TMsg::CaptionErrorOccurred), MB_OK | MB_ICONEXCLAMATION);
    } catch (...) {
        // An exception of an unknown type offers no text to read, so the caption serves as the
        // message too.
        ShowMessage(MainWindow, Tr(TMsg::CaptionErrorOccurred), Tr(TMsg::CaptionErrorOccurred),
                    MB_OK | MB_ICONEXCLAMATION);
    }
}

// The span views a constant array that lasts as long as the program, so callers may keep it. Being
// constexpr, the array is already complete when the initialiser below installs this function for
// the menu refresh.
std::span<const TCommand> GetCommandTable() { return CommandTable; }

namespace {

// The menu refresh (app/state/MenuState.cpp) sits below the commands and reads their availability rules here.
const bool CommandTableQueryInstalled = (InstallCommandTableQuery(GetCommandTable), true);

}  // namespace

std::span<const TCommandAlias> GetCommandAliases() { return CommandAliases; }

const TCommand* FindCommand(uint16_t id)
{
    // Aliases are searched first, so an id in both lists would run the alias's target and never
    // its own row. The target is looked up in the table alone: an alias of an alias finds nothing.
    // Only the row is replaced, not the id in the context, so a handler that compares ids, such as
    // OnSelectProblemNumber, must also test the accelerator's id.
    for (const TCommandAlias& alias : CommandAliases)
        if (alias.alias == id) return FindInTable(alias.target);
    return FindInTable(id);
}

void OnCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the id and the high word the notification code, which for a menu
    // item is 0 and for an accelerator 1. Only a control's message carries a window handle in
    // lParam, so handlers that cast it must belong to controls.
    const TCommandContext context{window, LOWORD(wParam), HIWORD(wParam), lParam};
    // Both ends of the range belong to it, and the distance from its first id is the zero-based
    // item: kFirstVariantListCommand + 3 shows item 3. The affinity range below works the same
    // way. These entries are numbered by position, which is why they have no rows in the table.
    if (context.id >= kFirstVariantListCommand && context.id <= kLastVariantListCommand) {
        ShowVariantListItem(context.id - kFirstVariantListCommand);
        return;
    }
    if (context.id >= kFirstAffinityCommand && context.id <= kLastAffinityCommand) {
        ToggleProcessorAffinity(context.id - kFirstAffinityCommand);
        return;
    }
    // Ids outside the table's range are dropped without a search. The availability rule of a row
    // is not tested on this path; it serves the menu refresh, so a handler that depends on some
    // state has to check it itself.
    if (context.id < kFirstTableCommand || context.id > kLastTableCommand) return;
    if (const TCommand* command = FindCommand(context.id)) RunHandler(*command, context);
}

// The close asks the quit confirmation of the unsaved-changes check (changes of the problem first, then the
// solves still running): the one confirmation the program has for leaving, whichever way the close came.
void OnCloseRequest(HWND window)
{
    if (!CanCloseProgram()) return;
    CloseProgramWindow(window, false);
}

// Takes and returns nothing so that OnOptions can hand it to the options dialog as a callback. The
// flag exists because SetAnalysisOrderMenuTexts takes one as its argument; its value is not passed
// on to the caller.
void RefreshAnalysisOrderMenuTexts()
{
    bool bOk = true;
    SetAnalysisOrderMenuTexts(bOk);
}
