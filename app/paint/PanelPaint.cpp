#include "app/paint/PanelPaint.h"

#include <string>

#include "platform/TextUtils.h"
#include "app/paint/MainWindowPaint.h"
#include "platform/Options.h"
#include "platform/ProcessorCount.h"
#include "app/state/MenuState.h"
#include "app/state/ShellState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/SavedSnapshot.h"
#include "app/state/WindowUtils.h"
#include "temporaryregister/TemporaryRegister.h"
#include "solving/progress/ProgressPanel.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/StatusText.h"
#include "app/model/MoveRedoLists.h"
#include "app/state/ControlState.h"
#include "app/state/MenuState.h"
#include "solving/control/SolvingWindow.h"

namespace {

const wchar_t* HelpTitle()
{
    return SelectLanguageText(L"Tryb ustawiania pozycji", L"Position setting mode",
                              L"\u0420\u0435\u0436\u0438\u043c \u0440\u043e\u0437\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0438");
}

std::wstring HelpText()
{
    return std::wstring(HelpTitle()) +
           SelectLanguageText(
               L"\n(u\u017cyj narz\u0119dzia \"r\u0105czka\" - w prawym dolnym rogu szachownicy - aby wyj\u015b\u0107 z trybu "
               L"ustawiania pozycji)\n\nTutaj przeci\u0105gnij bierki, kt\u00f3re chcesz usun\u0105\u0107 z szachownicy "
               L"(mo\u017cesz te\u017c u\u017cy\u0107 prawego przycisku myszy)\n\nAby postawi\u0107 bierk\u0119, przeci\u0105gnij "
               L"j\u0105 na szachownic\u0119 z prostok\u0105ta powy\u017cej (mo\u017cesz te\u017c klikn\u0105\u0107 bierk\u0119 "
               L"powy\u017cej, a potem pole na szachownicy). Mo\u017cesz te\u017c wklei\u0107 kod FEN pozycji do okna "
               L"programu.\n\nKa\u017cd\u0105 zmian\u0119 mo\u017cna cofn\u0105\u0107 (Ctrl+Z) lub pon\u00f3wi\u0107 (Ctrl+Y)",
               L"\n(use the \"hand\" tool - at the bottom right corner of the board - to exit the position setting "
               L"mode)\n\nHere drag'n'drop pieces you want to remove from chessboard (alternatively, you can use the "
               L"right mouse button to do this)\n\nTo place a piece on the board, drag it onto the board from the "
               L"rectangle above (alternatively, you can click on the piece above and then on the square on the board "
               L"where you want to place it). Also note that you can paste the FEN code of the position into the "
               L"program window.\n\nEvery change can be undone (Cltr+Z) or redone (Ctrl+Y)",
               L"\n(\u0441\u043a\u043e\u0440\u0438\u0441\u0442\u0430\u0439\u0442\u0435\u0441\u044f \u0456\u043d\u0441\u0442\u0440\u0443\u043c\u0435\u043d\u0442\u043e\u043c "
               L"\"\u0440\u0443\u043a\u0430\" \u0432 \u043f\u0440\u0430\u0432\u043e\u043c\u0443 \u043d\u0438\u0436\u043d\u044c\u043e\u043c\u0443 "
               L"\u043a\u0443\u0442\u0456 \u0434\u043e\u0448\u043a\u0438, \u0449\u043e\u0431 \u0432\u0438\u0439\u0442\u0438 \u0437 "
               L"\u0440\u0435\u0436\u0438\u043c\u0443 \u0440\u043e\u0437\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0438)\n\n"
               L"\u041f\u0435\u0440\u0435\u0442\u044f\u0433\u043d\u0456\u0442\u044c \u0441\u044e\u0434\u0438 \u0444\u0456\u0433\u0443\u0440\u0438, "
               L"\u044f\u043a\u0456 \u0445\u043e\u0447\u0435\u0442\u0435 \u043f\u0440\u0438\u0431\u0440\u0430\u0442\u0438 \u0437 "
               L"\u0434\u043e\u0448\u043a\u0438 (\u0430\u0431\u043e \u043a\u043b\u0430\u0446\u043d\u0456\u0442\u044c \u043f\u0440\u0430\u0432\u043e\u044e "
               L"\u043a\u043d\u043e\u043f\u043a\u043e\u044e \u043c\u0438\u0448\u0456)\n\n\u0429\u043e\u0431 \u043f\u043e\u0441\u0442\u0430\u0432\u0438\u0442\u0438 "
               L"\u0444\u0456\u0433\u0443\u0440\u0443, \u043f\u0435\u0440\u0435\u0442\u044f\u0433\u043d\u0456\u0442\u044c \u0457\u0457 "
               L"\u043d\u0430 \u0434\u043e\u0448\u043a\u0443 \u0437 \u043f\u0440\u044f\u043c\u043e\u043a\u0443\u0442\u043d\u0438\u043a\u0430 "
               L"\u0432\u0438\u0449\u0435. \u041c\u043e\u0436\u043d\u0430 \u0442\u0430\u043a\u043e\u0436 \u0432\u0441\u0442\u0430\u0432\u0438\u0442\u0438 "
               L"FEN \u043f\u043e\u0437\u0438\u0446\u0456\u0457 \u0443 \u0432\u0456\u043a\u043d\u043e \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u0438.\n\n"
               L"\u041a\u043e\u0436\u043d\u0443 \u0437\u043c\u0456\u043d\u0443 \u043c\u043e\u0436\u043d\u0430 \u0441\u043a\u0430\u0441\u0443\u0432\u0430\u0442\u0438 "
               L"(Ctrl+Z) \u0430\u0431\u043e \u043f\u043e\u0432\u0442\u043e\u0440\u0438\u0442\u0438 (Ctrl+Y)");
}

void PaintHelpBox(HDC dc)
{
    FillSolid(dc, RECT{435, 130, 625, 467}, RGB(255, 255, 255));
    const RECT inner{435, 130, 610, 447};
    FillSolid(dc, inner, RGB(195, 227, 235));
    DrawDashedFrame(dc, inner);
    RECT text{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    const HGDIOBJ oldFont = SelectObject(dc, SmallUiFont ? (HGDIOBJ)SmallUiFont : GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring help = HelpText();
    RECT measured = text;
    DrawTextW(dc, help.c_str(), (int)help.size(), &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    text.top += ((text.bottom - text.top) - (measured.bottom - measured.top)) / 2;
    DrawTextIn(dc, help, text, DT_WORDBREAK | DT_CENTER, RGB(50, 117, 168));
    DrawTextIn(dc, HelpTitle(), text, DT_WORDBREAK | DT_CENTER, RGB(50, 117, 255));
    SelectObject(dc, oldFont);
}

void DrawIconFrame(HDC dc, const RECT& rect, COLORREF fill)
{
    HBRUSH brush = CreateSolidBrush(fill);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 6, 6);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

// A run that solves and shows the main variant, or a variant animation, is running or paused.
bool IsRunActive() { return MainVariantRunState.load() != 0 || VariantAnimationState.load() != 0; }

void LayOutMoveArrows()
{
    SetRectFromSize(MoveBackRect, 430, 95, 29, 29);
    SetRectFromSize(RedoMoveRect, 463, 95, 31, 30);
}

// The blue curved arrow of "Redo move", 31 x 30 at RedoMoveRect: a thick arc bending over to the right with its
// head pointing down.
void DrawRedoArrow(HDC dc)
{
    const int left = RedoMoveRect.left, top = RedoMoveRect.top;
    HPEN blue = CreatePen(PS_SOLID, 4, RGB(40, 90, 220));
    const HGDIOBJ oldPen = SelectObject(dc, blue);
    Arc(dc, left + 3, top + 5, left + 25, top + 29, left + 3, top + 22, left + 24, top + 15);
    SelectObject(dc, oldPen);
    DeleteObject(blue);
    HBRUSH fill = CreateSolidBrush(RGB(40, 90, 220));
    const HGDIOBJ oldBrush = SelectObject(dc, fill);
    const HGDIOBJ nullPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT head[] = {{left + 17, top + 14}, {left + 30, top + 14}, {left + 23, top + 24}};
    Polygon(dc, head, 3);
    SelectObject(dc, nullPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
}

void PaintMoveArrows(HDC dc, const TChessboard& board)
{
    LayOutMoveArrows();
    // The white ground from (MoveBackRect.left - 3, top - 2) to (RedoMoveRect.right, MoveBackRect.bottom + 4),
    // at least 36 pixels high about its centre.
    RECT ground{MoveBackRect.left - 3, MoveBackRect.top - 2, RedoMoveRect.right, MoveBackRect.bottom + 4};
    if (ground.bottom - ground.top < 36) {
        const int centre = (ground.top + ground.bottom) / 2;
        ground.top = centre - 18;
        ground.bottom = centre + 18;
    }
    FillSolid(dc, ground, RGB(255, 255, 255));
    if (IsRunActive()) return;
    if (CurrentProblem && &board != CurrentProblem->StartBoard) {
        HBRUSH orange = CreateSolidBrush(RGB(240, 140, 30));
        const HGDIOBJ oldBrush = SelectObject(dc, orange);
        const POINT arrow[] = {{432, 109}, {445, 97}, {445, 104}, {457, 104}, {457, 114}, {445, 114}, {445, 121}};
        Polygon(dc, arrow, 7);
        SelectObject(dc, oldBrush);
        DeleteObject(orange);
    }
    if (CurrentProblem) {
        const auto found = RedoMoveLists.find(CurrentProblem->Id);
        if (found != RedoMoveLists.end() && !found->second.empty()) DrawRedoArrow(dc);
    }
}

void PaintThreadsSpool(HDC dc, const TChessboard& board, bool bAtStart, bool bSolving)
{
    SetRectCorners(ThreadsIconRect, 562, 93, 589, 125);
    const bool bBlue = !bSolving && bAtStart && board.IsWhiteToMove();
    DrawIconFrame(dc, RECT{563, 95, 589, 125}, bBlue ? RGB(90, 140, 230) : RGB(180, 180, 180));
    if (!bAtStart || !board.IsWhiteToMove()) return;
    uint64_t total = 1;
    for (int level = 0; level < EngineSettings.MultithreadingLevels; ++level) total *= EngineSettings.ThreadsPerLevel;
    const COLORREF colour = total > PhysicalCoreCount + LogicalProcessorCount ? RGB(255, 0, 0)
                            : total > PhysicalCoreCount                       ? RGB(219, 109, 34)
                                                                              : RGB(0, 255, 0);
    RECT spool = ThreadsIconRect;
    if (EngineSettings.MultithreadingLevels > 1 && EngineSettings.ThreadsPerLevel > 1) OffsetRect(&spool, -3, 3);
    DrawTextIn(dc, std::to_wstring(EngineSettings.ThreadsPerLevel.load()), spool, DT_SINGLELINE | DT_CENTER | DT_VCENTER, colour);
    if (EngineSettings.MultithreadingLevels > 1 && EngineSettings.ThreadsPerLevel > 1) {
        const HGDIOBJ oldFont = SelectObject(dc, SmallUiFont);
        const RECT quarter{(spool.left + spool.right) / 2, (spool.top + spool.bottom) / 2, spool.right, spool.bottom};
        DrawTextIn(dc, std::to_wstring(EngineSettings.MultithreadingLevels.load()), quarter, DT_SINGLELINE | DT_CENTER | DT_VCENTER, colour);
        SelectObject(dc, oldFont);
    }
}

}  // namespace

void PaintRightPanelBackground(HDC dc, bool bSettingMode, bool bSolving)
{
    if (bSettingMode && !bSolving) PaintHelpBox(dc);
    else FillSolid(dc, RECT{435, 130, 625, 467}, RGB(255, 255, 255));
}

void PaintProgressPanelPlace(HDC dc, const TChessboard& board)
{
    SetRectCorners(ProgressPanelRect, 55, 470, 610, 502);
    if (ProgressPanelEnlarged) {
        ProgressPanelRect.bottom += board.RootPliesLeft < 61 ? 82 : board.RootPliesLeft < 129 ? 152 : 402;
        DrawWhiteRectangle(dc, ProgressPanelRect);
    }
    PaintProgressPanel(dc, ProgressPanelRect, &board, SmallUiFont);
}

void PaintProgressPanelNow(const TChessboard* board)
{
    if (!MainWindow) return;
    RECT window{};
    POINT origin{0, 0};
    if (!GetWindowRect(MainWindow, &window) || !ClientToScreen(MainWindow, &origin)) return;
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    const HDC dc = GetWindowDC(MainWindow);
    if (!dc) return;
    RECT panel = ProgressPanelRect;
    OffsetRect(&panel, dx, dy);
    // The window's device context is not clipped to the window's child controls: the remaining-moves check
    // box, whose left column is the panel's last one, lost it to every repaint of the panel while a solve ran.
    // The panel is painted around the visible controls.
    for (HWND child = GetWindow(MainWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        if (!IsWindowVisible(child) || !GetWindowRect(child, &place)) continue;
        OffsetRect(&place, -window.left, -window.top);
        ExcludeClipRect(dc, place.left, place.top, place.right, place.bottom);
    }
    const RECT fill{panel.left, panel.top, panel.right + 1, panel.bottom + 1};
    FillRect(dc, &fill, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // The painter records the panel's place for the mouse; that place is the client one, not the window one.
    const TPanelBox clientPlace = ProgressDisplay.PanelRect;
    PaintProgressPanel(dc, panel, board, SmallUiFont, 435 + dx, 130 + dy);
    ProgressDisplay.PanelRect = clientPlace;
    ReleaseDC(MainWindow, dc);
}

namespace {

// The selector's tool-tip is made anew the first time the selector is drawn in a run.
bool bPeekThreadToolTipOfThisRun = false;

}  // namespace

// While the current problem is solved on several threads: a small spool and the thread the progress panel
// follows ("A" for all of them); a click on its upper half steps forward, on its lower half back.
void PaintWatchedThreadSelector(HDC dc, bool bSolving)
{
    PeekThreadRect = RECT{};
    if (!CurrentProblem || !bSolving || CurrentProblem->GetThreadSetting() <= 1) {
        bPeekThreadToolTipOfThisRun = false;
        return;
    }
    DrawIconFrame(dc, RECT{610, 480, 620, 491}, RGB(90, 140, 230));
    SetRectFromSize(PeekThreadRect, 620, 477, 25, 20);
    if (!bPeekThreadToolTipOfThisRun) {
        bPeekThreadToolTipOfThisRun = true;
        DropThreadPeekToolTip();
    }
    PlaceThreadPeekToolTip(PeekThreadRect);
    const u16 watched = ProgressDisplay.WatchedThread.load();
    // "A" (all threads) on one line at the top of the selector; a thread number on one line, vertically centred.
    if (watched == 0xFFFF) {
        DrawTextIn(dc, L"A", PeekThreadRect, DT_SINGLELINE, RGB(0, 0, 0));
        return;
    }
    const HGDIOBJ oldFont = watched >= 10 && SmallUiFont ? SelectObject(dc, SmallUiFont) : nullptr;
    DrawTextIn(dc, std::to_wstring(watched), PeekThreadRect, DT_SINGLELINE | DT_VCENTER, RGB(0, 0, 0));
    if (oldFont) SelectObject(dc, oldFont);
}

void PaintToolRow(HDC dc, const TChessboard& board, bool bSolving)
{
    PaintWatchedThreadSelector(dc, bSolving);
    const bool bAtStart = CurrentProblem && &board == CurrentProblem->StartBoard;
    // The clock and the move arrows share this place, and the tool row decides what it shows: the arrows
    // while the current problem is at rest, its clock while it is being solved. The clock's own rules (its
    // seconds are kept after a run and never removed, a problem that never ran reads 0:00) say what the clock
    // shows when it is drawn, not that it takes the arrows' place at rest: there Move back and Redo would be
    // hidden under it.
    if (!bSolving) {
        PaintMoveArrows(dc, board);
    } else if (CurrentProblem) {
        LayOutMoveArrows();
        ShowClockOfProblem(dc, RECT{MoveBackRect.left, MoveBackRect.top, RedoMoveRect.right, MoveBackRect.bottom},
                           CurrentProblem->Id);
    }
    // The save icon: green while the current problem has unsaved changes, grey otherwise.
    SetRectCorners(SaveRect, 590, 90, 622, 125);
    DrawIconFrame(dc, RECT{591, 93, 621, 123}, HasUnsavedChanges() ? RGB(40, 190, 70) : RGB(190, 190, 190));
    const POINT down[] = {{606, 117}, {597, 106}, {602, 106}, {602, 97}, {610, 97}, {610, 106}, {615, 106}};
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Polygon(dc, down, 7);
    SelectObject(dc, oldBrush);
    PaintThreadsSpool(dc, board, bAtStart, bSolving);
    // The tag and options icons.
    SetRectCorners(AddTagRect, 498, 93, 530, 125);
    DrawIconFrame(dc, RECT{500, 97, 528, 121}, RGB(250, 225, 120));
    DrawTextIn(dc, L"#", RECT{500, 97, 528, 121}, DT_SINGLELINE | DT_CENTER | DT_VCENTER, RGB(120, 80, 0));
    SetRectFromSize(OptionsRect, 532, 95, 26, 28);
    DrawIconFrame(dc, RECT{533, 97, 557, 121}, RGB(210, 210, 230));
    // A gear: a toothed ring around a hole.
    HBRUSH steel = CreateSolidBrush(RGB(90, 90, 120));
    const HGDIOBJ oldSteel = SelectObject(dc, steel);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 543, 100, 548, 119);
    Rectangle(dc, 536, 107, 555, 112);
    Ellipse(dc, 538, 102, 553, 117);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, 542, 106, 549, 113);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldSteel);
    DeleteObject(steel);
}

void PaintRegisterCount(HDC dc, const TChessboard* board, bool bShown)
{
    // The count's line reaches below the white bottom bar (the bar ends at 500, the line at 507), where nothing
    // else paints: each count stayed there, and the count after the next solve was drawn over the lower half
    // of the one before ("329k" half overdrawn). That part of the line is made white on every paint, also while
    // the count is hidden, before the count is drawn.
    FillSolid(dc, RECT{1, 500, 100, 507}, RGB(255, 255, 255));
    if (!bShown) return;
    // Without a board, a problem or a register there are no positions: the count is the empty text, and its
    // rectangle and tool-tip are laid out all the same.
    const uint32_t count =
        board && board->Problem && board->Problem->TemporaryRegister ? board->Problem->TemporaryRegister->GetElementsCount() : 0;
    const std::wstring text = AnsiToWide(FormatRegisterCount(count));
    const HGDIOBJ oldFont = SelectObject(dc, SmallUiFont ? (HGDIOBJ)SmallUiFont : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    SetRectCorners(RegisterCountRect, 1, 492, size.cx > 2 ? size.cx : 2, (size.cy > 2 ? size.cy : 2) + 491);
    DrawTextIn(dc, text, RECT{1, 492, 100, 507}, DT_SINGLELINE | DT_VCENTER, RGB(0, 128, 0));
    SelectObject(dc, oldFont);
}
