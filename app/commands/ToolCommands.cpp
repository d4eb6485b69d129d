#include "app/commands/ToolCommands.h"

#include <windows.h>

#include <array>
#include <string>

#include "app/board/BoardCommands.h"
#include "app/clipboard/ClipboardCommands.h"
#include "app/state/BusyIndicator.h"
#include "app/state/ShellState.h"
#include "app/program/GuiMoveTexts.h"
#include "app/program/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/state/MenuState.h"
#include "app/program/PositionIdText.h"
#include "app/state/ProblemDisplay.h"
#include "app/program/ProblemTypeChange.h"
#include "app/commands/SolveCommands.h"
#include "core/Fen.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "search/probes/MoveLevelHeuristicTests.h"
#include "search/heuristictests/SpecialHeuristicTest.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"
#include "solving/progress/HoveredThreadLine.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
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

// The depth and the thread of the thread line last hovered (the one the right click that opened the menu fell
// on), read under the lock its painter holds.
void GetHoveredLineTarget(uint16_t& depth, uint16_t& thread)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetStatusTextLock());
    depth = ProgressDisplay.HoveredLineDepth;
    thread = ProgressDisplay.HoveredLineThread;
}

// Black to move: the special-heuristics test that the search's White node makes on the position its move
// leads to (the move-level test of the core node, with its own rule of when it applies: in pass stage 1 and
// with one of its heuristics on). Its verdict rests on White's move that led here, so the shown game must
// have it; a position with Black to move in the window always comes from such a move. The service the command
// names for it is defined by no routine of its own: the search's test of a Black-to-move position is this one,
// so the command asks it.
bool IsBlackToMovePositionDoubtful(const TChessboard& board)
{
    if (!board.Parent) return false;
    TChessboard child = board;
    u32 reason = 0;
    return !PassesMoveLevelHeuristicTests(*board.Parent, child, &reason);
}

}  // namespace

void OnBestDefenceCommand(const TCommandContext& context) { StartSolving(context.id == CMD_BEST_DEFENCE_THOROUGH); }

void OnHeuristicsSolveCommand(const TCommandContext& context)
{
    EngineSettings.PromptHeuristicsOnce = true;
    StartSolving(context.id == CMD_HEURISTICS_SOLVE_ALL);
}

void OnSolveMainVariantCommand(const TCommandContext&)
{
    if (IsCurrentProblemBeingSolved()) return;
    MainVariantRunState = 1;
    // The run is over before it began when no solve took the problem (StartSolving refused it). Left at 1, the
    // window would stand in a play that does not run: the Start button showing STOP, every command of an idle
    // window greyed, and nothing that ever ends it but a STOP of nothing.
    if (!StartSolving(IsShiftKeyDown())) MainVariantRunState = 0;
}

// The hint names the rule by which the program chooses its default levels of threads at start-up (8 cores, or 6
// cores with 12 logical processors, give two levels): a hint that said "6 cores" would tell the owner of a
// 6-core processor without 12 logical processors that two levels run by default, where one does.
void ShowThreadsHint()
{
    Inform(SelectLanguageText(
        L"Kliknij przycisk z ikon\u0105 w\u0105tk\u00f3w u do\u0142u, by zmniejszy\u0107 liczb\u0119 w\u0105tk\u00f3w silnika, lub u g\u00f3ry, by j\u0105 "
        L"zwi\u0119kszy\u0107.\n\nW oknie Opcje mo\u017cna zmieni\u0107 tak\u017ce liczb\u0119 poziom\u00f3w wielow\u0105tkowo\u015bci (domy\u015blnie r\u00f3wnolegle "
        L"analizowane s\u0105 tylko r\u00f3\u017cne mo\u017cliwo\u015bci pierwszego ruchu, chyba \u017ce procesor ma co najmniej 8 rdzeni albo "
        L"co najmniej 6 rdzeni i 12 procesor\u00f3w logicznych - wtedy domy\u015blnie wybierane s\u0105 dwa poziomy wielow\u0105tkowo\u015bci)",
        L"Click the button with the thread icon at its bottom to decrease number of engine threads or at its top in order to "
        L"increase number of engine threads.\n\nOpen Options dialog box to be able to change also number of levels of "
        L"multithreading (by default only various possibilities of the first move are analyzed in parallel, unless your "
        L"processor has at least 8 cores, or at least 6 cores with 12 logical processors - in such case two levels of "
        L"multithreading are selected by default)",
        L"\u041a\u043b\u0430\u0446\u043d\u0456\u0442\u044c \u043a\u043d\u043e\u043f\u043a\u0443 \u0437\u0456 \u0437\u043d\u0430\u0447\u043a\u043e\u043c "
        L"\u043f\u043e\u0442\u043e\u043a\u0456\u0432 \u0432\u043d\u0438\u0437\u0443, \u0449\u043e\u0431 \u0437\u043c\u0435\u043d\u0448\u0438\u0442\u0438 "
        L"\u043a\u0456\u043b\u044c\u043a\u0456\u0441\u0442\u044c \u043f\u043e\u0442\u043e\u043a\u0456\u0432 \u0440\u0443\u0448\u0456\u044f, \u0430\u0431\u043e "
        L"\u0432\u0433\u043e\u0440\u0456, \u0449\u043e\u0431 \u0437\u0431\u0456\u043b\u044c\u0448\u0438\u0442\u0438 \u0457\u0445.\n\n\u0423 \u0432\u0456\u043a\u043d\u0456 "
        L"\u041f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u0438 \u043c\u043e\u0436\u043d\u0430 \u0437\u043c\u0456\u043d\u0438\u0442\u0438 \u0456 "
        L"\u043a\u0456\u043b\u044c\u043a\u0456\u0441\u0442\u044c \u0440\u0456\u0432\u043d\u0456\u0432 \u0431\u0430\u0433\u0430\u0442\u043e\u043f\u043e\u0442\u043e\u0447\u043d\u043e\u0441\u0442\u0456 "
        L"(\u0442\u0438\u043f\u043e\u0432\u043e \u043f\u0430\u0440\u0430\u043b\u0435\u043b\u044c\u043d\u043e \u0430\u043d\u0430\u043b\u0456\u0437\u0443\u044e\u0442\u044c\u0441\u044f "
        L"\u043b\u0438\u0448\u0435 \u0440\u0456\u0437\u043d\u0456 \u043c\u043e\u0436\u043b\u0438\u0432\u043e\u0441\u0442\u0456 \u043f\u0435\u0440\u0448\u043e\u0433\u043e "
        L"\u0445\u043e\u0434\u0443, \u044f\u043a\u0449\u043e \u043f\u0440\u043e\u0446\u0435\u0441\u043e\u0440 \u043d\u0435 \u043c\u0430\u0454 \u0449\u043e\u043d\u0430\u0439\u043c\u0435\u043d\u0448\u0435 8 "
        L"\u044f\u0434\u0435\u0440 \u0430\u0431\u043e \u0449\u043e\u043d\u0430\u0439\u043c\u0435\u043d\u0448\u0435 6 \u044f\u0434\u0435\u0440 \u0456 12 "
        L"\u043b\u043e\u0433\u0456\u0447\u043d\u0438\u0445 \u043f\u0440\u043e\u0446\u0435\u0441\u043e\u0440\u0456\u0432 - \u0442\u043e\u0434\u0456 \u0442\u0438\u043f\u043e\u0432\u043e \u0432\u0438\u0431\u0438\u0440\u0430\u044e\u0442\u044c\u0441\u044f \u0434\u0432\u0430 "
        L"\u0440\u0456\u0432\u043d\u0456)"));
}

void OnThreadsHintCommand(const TCommandContext&) { ShowThreadsHint(); }

void OnThreadLineSkipCommand(const TCommandContext& context)
{
    uint16_t depth = 0, thread = 0;
    GetHoveredLineTarget(depth, thread);
    SkipCurrentMoveAnalysis(depth, thread, (uint8_t)(context.id - CMD_LINE_SKIP_MOVE));
}

void OnProblemTypeCommand(const TCommandContext& context)
{
    TProblemContext* problem = CurrentProblem;
    if (!problem) return;
    // Not while the problem is being solved: the moves the command takes back are boards in the start board's
    // ply stack, which the running solve or analysis searches, and a change of the stipulation would empty the
    // registers under the solve that fills them.
    if (IsCurrentProblemBeingSolved()) return;
    // Every move taken back, the redo list kept and the status line cleared, as the take-back of all moves does.
    TakeBackAllMoves(false, true);
    ChangeProblemType(*problem, DisplayedChessboard, context.id == CMD_TYPE_SELFMATE ? PT_SELFMATE : PT_MATE);
    RepaintAndRefreshMenus();
}

void OnShowPositionIdCommand(const TCommandContext&)
{
    std::array<u8, 64> fields{};
    uint16_t line = 0;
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
    // The dialog shows nothing and changes nothing without a board.
    OpenSortIndicationsDialog(MainWindow, DisplayedChessboard);
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
}
