/*
 * Carries out the commands that start solves, skip moves of a running solve, change the problem
 * type and report on the shown position. Where one handler serves several commands, context.id
 * tells them apart. The handlers share the current problem, the displayed board and the state of
 * the running solve, all read at the moment of the command. A handler that needs a board or
 * problem returns without a message when there is none.
 */
#include "app/window/ToolCommands.h"

#include <windows.h>

#include <array>
#include <string>

#include "app/board/BoardCommands.h"
#include "app/clipboard/ClipboardCommands.h"
#include "app/shell/BusyIndicator.h"
#include "app/shell/ShellState.h"
#include "app/variants/GuiMoveTexts.h"
#include "app/window/CommandIds.h"
#include "app/window/CommandTable.h"
#include "app/window/MenuState.h"
#include "app/window/PositionIdText.h"
#include "app/window/ProblemDisplay.h"
#include "app/window/ProblemTypeChange.h"
#include "app/window/SolveCommands.h"
#include "core/Fen.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "registers/global/GlobalRegister.h"
#include "search/nodes/MoveLevelHeuristicTests.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/heuristicchoice/SpecialHeuristicsDescription.h"
#include "solving/HoveredThreadLine.h"
#include "solving/SolvingControl.h"
#include "solving/StatusText.h"
#include "solving/dialogs/SortIndicationsDialog.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressHover.h"
#include "solving/progress/SolvingClock.h"

namespace {

void Inform(const std::wstring& text)
{
    ShowMessage(MainWindow, text, Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
}

void RepaintAndRefreshMenus()
{
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

// The hovered thread line's depth and thread, read under the lock its painter holds; false when none.
bool GetHoveredLineTarget(uint16_t& depth, uint16_t& thread)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    // 0xFFFF marks that no line is hovered. Both outputs then stay unwritten, so the caller must
    // test the result first.
    if (ProgressDisplay.HoveredThreadLine == 0xFFFF) return false;
    depth = ProgressDisplay.HoveredLineDepth;
    thread = ProgressDisplay.HoveredLineThread;
    return true;
}

// Black to move: the test the search makes on White's move that led here, when the shown game has it.
bool IsBlackToMovePositionDoubtful(const TChessboard& board)
{
    // Without a parent there is no White move to test, so the position counts as not doubtful.
    if (!board.Parent) return false;
    // The test gets a copy, so what it writes to the child's own fields does not reach the
    // displayed board.
    TChessboard child = board;
    u32 reason = 0;
    return !PassesMoveLevelHeuristicTests(*board.Parent, child, &reason);
}

}  // namespace

void OnBestDefenceCommand(const TCommandContext& context) { StartSolving(context.id == CMD_BEST_DEFENCE_THOROUGH); }

void OnHeuristicsSolveCommand(const TCommandContext& context)
{
    // Set before StartSolving, so that the flag is up when the solve begins.
    EngineSettings.PromptHeuristicsOnce = true;
    StartSolving(context.id == CMD_HEURISTICS_SOLVE_ALL);
}

void OnSolveMainVariantCommand(const TCommandContext&)
{
    // Without this exit a solve already running would have its MainVariantRunState overwritten
    // with 1, and the last check would leave it so.
    if (IsCurrentProblemBeingSolved()) return;
    MainVariantRunState = 1;
    StartSolving(IsShiftKeyDown());
    // The run is over before it began when no solve took the problem.
    if (!IsCurrentProblemBeingSolved()) MainVariantRunState = 0;
}

void OnThreadLineSkipCommand(const TCommandContext& context)
{
    uint16_t depth = 0, thread = 0;
    if (!GetHoveredLineTarget(depth, thread)) return;
    // The skip mode is the distance from CMD_LINE_SKIP_MOVE, so the ids of these commands must
    // stay consecutive: the next id gives mode 1.
    SkipCurrentMoveAnalysis(depth, thread, (uint8_t)(context.id - CMD_LINE_SKIP_MOVE));
}

void OnProblemTypeCommand(const TCommandContext& context)
{
    TProblemContext* problem = CurrentProblem;
    if (!problem) return;
    // The running solve searches for the present stipulation and fills the registers the change empties.
    if (IsCurrentProblemBeingSolved()) return;
    // The moves go back first; DisplayedChessboard is read after that, so the type change gets the
    // board shown then.
    TakeBackAllMoves(false, true);
    ChangeProblemType(*problem, DisplayedChessboard, context.id == CMD_TYPE_SELFMATE ? PT_SELFMATE : PT_MATE);
    RepaintAndRefreshMenus();
}

void OnShowPositionIdCommand(const TCommandContext&)
{
    std::array<u8, 64> fields{};
    uint16_t line = 0;
    // A hovered thread position goes before the displayed board. It comes as bare fields, so no
    // FEN is made for it and the report gets a null pointer.
    const bool bHovered = GetHoveredThreadPosition(line, fields.data());
    std::string fen;
    if (!bHovered) {
        if (!DisplayedChessboard) return;
        for (int square = 0; square < 64; ++square) fields[square] = DisplayedChessboard->Fields[square];
        fen = GetFENString(*DisplayedChessboard, false);
    }
    const std::string report = BuildPositionIdReport(fields.data(), LanguageId, bHovered ? nullptr : &fen);
    CopyTextToClipboard(report);
    Inform(AnsiToWide(report));
}

void OnHeuristicsVerdictCommand(const TCommandContext&)
{
    const TChessboard* board = DisplayedChessboard;
    if (!board) return;
    const std::string description = GetSpecialHeuristicsDescription(*board);
    bool bDoubtful = false;
    // With White to move the position itself is tested; with Black to move the verdict depends on
    // the move that led here.
    if (board->IsWhiteToMove()) {
        TChessboard copy = *board;
        bDoubtful = CheckSpecialHeuristics<false>(copy, 0) != 0;
    } else {
        bDoubtful = IsBlackToMovePositionDoubtful(*board);
    }
    ShowMessage(MainWindow, AnsiToWide(description) + L" " + (bDoubtful ? L"Doubtful" : L"No"), L"IsMateDoubtful",
                MB_OK | MB_ICONINFORMATION);
}

void OnSortIndicationsCommand(const TCommandContext&)
{
    // The start board of the problem stands in when nothing is displayed; with neither, no dialog
    // opens.
    TChessboard* board = DisplayedChessboard ? DisplayedChessboard : CurrentProblem ? CurrentProblem->StartBoard : nullptr;
    if (board) OpenSortIndicationsDialog(MainWindow, board);
}
