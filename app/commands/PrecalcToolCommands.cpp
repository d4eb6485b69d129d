#include "app/commands/PrecalcToolCommands.h"

#include <windows.h>

#include <chrono>
#include <future>
#include <memory>

#include "app/board/BoardCommands.h"
#include "app/clipboard/ClipboardCommands.h"
#include "app/state/GuiThread.h"
#include "app/program/ProgramLog.h"
#include "app/paint/MainWindowPaint.h"
#include "app/state/ShellState.h"
#include "app/model/MoveRedoLists.h"
#include "app/program/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "platform/LanguageTexts.h"
#include "globalregister/PositionType.h"
#include "solving/progress/StatusText.h"
#include "solving/tools/PrecalcCheckCommand.h"
#include "solving/tools/RegisterBrowsing.h"

namespace {

UINT BoxFlags(TPrecalcButtons buttons, TPrecalcIcon icon)
{
    const UINT b = buttons == TPrecalcButtons::Ok ? MB_OK : buttons == TPrecalcButtons::YesNo ? MB_YESNO : MB_YESNOCANCEL;
    const UINT i = icon == TPrecalcIcon::Question ? MB_ICONQUESTION : icon == TPrecalcIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    return b | i;
}

TPrecalcAnswer ToAnswer(int result)
{
    return result == IDYES ? TPrecalcAnswer::Yes : result == IDCANCEL ? TPrecalcAnswer::Cancel : TPrecalcAnswer::No;
}

// Message boxes only ever open on the GUI thread; another thread waits for the answer there.
TPrecalcAnswer AskOnGuiThread(const std::wstring& text, const std::wstring& caption, TPrecalcButtons buttons, TPrecalcIcon icon)
{
    const UINT flags = BoxFlags(buttons, icon);
    if (IsGuiThread()) return ToAnswer(ShowMessage(MainWindow, text, caption, flags));
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    if (!PostToGuiThread([answer, text, caption, flags] { answer->set_value(ShowMessage(MainWindow, text, caption, flags)); }))
        return TPrecalcAnswer::No;
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (ShutdownRequested) return TPrecalcAnswer::No;
    return ToAnswer(result.get());
}

// Only the text: every tool asks for the repaint it needs after it (the window, or the status area alone after
// a progress report of the check).
void SetStatusFromAnyThread(const std::wstring& text) { SetStatusText(text); }

// The status text shows in the progress panel: that rectangle is invalidated and erased. Before the panel was
// first laid out the whole window is.
void InvalidateStatusArea()
{
    auto invalidate = [] {
        if (!MainWindow) return;
        const bool bLaidOut = ProgressPanelRect.right > ProgressPanelRect.left && ProgressPanelRect.bottom > ProgressPanelRect.top;
        InvalidateRect(MainWindow, bLaidOut ? &ProgressPanelRect : nullptr, TRUE);
    };
    if (IsGuiThread()) invalidate();
    else PostToGuiThread(invalidate);
}

const bool HooksInstalled = [] {
    TPrecalcToolWindowHooks hooks;
    hooks.GetDisplayedBoard = [] { return DisplayedChessboard; };
    hooks.Ask = AskOnGuiThread;
    hooks.SetStatus = SetStatusFromAnyThread;
    hooks.InvalidateStatusArea = InvalidateStatusArea;
    hooks.IsGuiThread = IsGuiThread;
    InstallPrecalcToolWindowHooks(hooks);
    return true;
}();

void AfterPositionChange()
{
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

} // namespace

void OnVerifyPrecalcCommand(const TCommandContext& context)
{
    if (!DisplayedChessboard || !CurrentProblem) return;
    RunPrecalcCheckCommand(context.id == CMD_VERIFY_PARTIAL_PRECALC);
}

void OnGlobalRegisterStatusCommand(const TCommandContext&) { ShowGlobalRegisterStatus(MakePrecalcToolUi()); }

void OnPositionInformationCommand(const TCommandContext&)
{
    if (DisplayedChessboard) ShowPositionInformation(*DisplayedChessboard, MakePrecalcToolUi());
}

void OnAdjacentPositionOfTypeCommand(const TCommandContext& context)
{
    if (!DisplayedChessboard) return;
    const TPrecalcCheckUi ui = MakePrecalcToolUi();
    const int step = context.id == CMD_NEXT_POSITION_OF_TYPE ? 1 : -1;
    if (GoToAdjacentPositionOfType(*DisplayedChessboard, step, ui)) AfterPositionChange();
    else InvalidateMainWindow();
    ShowPositionInformation(*DisplayedChessboard, ui);
}

void OnPastePositionByIndexCommand(const TCommandContext&)
{
    if (!DisplayedChessboard) return;
    if (PastePositionOfTypeByIndex(*DisplayedChessboard, ReadClipboardText(), MakePrecalcToolUi())) AfterPositionChange();
}

void OnMaxMatePositionCommand(const TCommandContext& context)
{
    TChessboard* shown = DisplayedChessboard;
    if (!shown || !CurrentProblem) return;
    if (shown->PliesLeft != shown->RootPliesLeft) {
        ShowMessage(MainWindow,
                    SelectLanguageText(L"Ta funkcja jest dostępna tylko w pozycji początkowej problemu.",
                                       L"This functionality is available only at the starting position of a problem.",
                                       L"Ця функція доступна лише в початковій позиції задачі."),
                    Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const TChessboard before = *shown;
    TChessboard target = *shown;
    if (!GoToMaxMatePositionOfType(before, target, context.id == CMD_MAX_MATE_PREVIOUS, MakePrecalcToolUi())) return;
    // The position found replaces the start position: the moves are taken back and the redo list emptied, as the
    // browsing of the longest mates does on success (the moves of the old position do not apply to the new one).
    while (DisplayedChessboard && DisplayedChessboard != CurrentProblem->StartBoard &&
           DisplayedChessboard->PliesLeft != DisplayedChessboard->RootPliesLeft)
        TakeBackMove(false, true);
    GetRedoMoveList(CurrentProblem->Id).clear();
    if (DisplayedChessboard) {
        std::copy(std::begin(target.Fields), std::end(target.Fields), DisplayedChessboard->Fields);
        DisplayedChessboard->RecomputeFromSquares(true);
    }
    AfterPositionChange();
}
