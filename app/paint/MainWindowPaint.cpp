#include "app/paint/MainWindowPaint.h"

#include <algorithm>

#include <memory>
#include <new>
#include <string>

#include "platform/LanguageTexts.h"
#include "app/state/OpenProblemFile.h"
#include "app/model/DashedBorder.h"
#include "app/paint/BoardPaint.h"
#include "app/paint/PanelPaint.h"
#include "app/paint/TitleBarPaint.h"
#include "app/state/ShellState.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/ControlState.h"
#include "solving/progress/StatusText.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/HoveredThreadLine.h"

bool DisplayScalingDetected = false;
RECT PrevProblemRect{}, NextProblemRect{}, StipulationArrowsRect{}, DescriptionRect{};
RECT DescriptionLinkRects[5] = {};
std::string DescriptionLinkUrls[5];
RECT StartButtonRect{}, MoveBackRect{}, RedoMoveRect{}, AddTagRect{}, OptionsRect{}, ThreadsIconRect{}, SaveRect{};
RECT HandToolRect{}, ProgressPanelRect{}, RegisterCountRect{}, PeekThreadRect{};

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void DrawWhiteRectangle(HDC dc, const RECT& rect)
{
    const HGDIOBJ oldBrush = SelectObject(dc, WhiteBrush);
    const HGDIOBJ oldPen = SelectObject(dc, WhitePen);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void DrawTextIn(HDC dc, const std::wstring& text, RECT rect, UINT format, COLORREF colour)
{
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), (int)text.size(), &rect, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// Drawn in the colour of the pen selected: the one caller selects the device context's own pen (DC_PEN) with
// the colour of the pass, and its colour is that pen's.
void DrawDashedBorder(HDC dc, const RECT& r, int d, int offset)
{
    const COLORREF colour = GetDCPenColor(dc);
    for (const TBorderPixel& p : DashedBorderPixels(r.left, r.top, r.right, r.bottom, d, offset)) SetPixelV(dc, p.X, p.Y, colour);
}

void DrawDashedFrame(HDC dc, const RECT& rect)
{
    const int d = DashLengthForPerimeter(2 * ((rect.right - rect.left) + (rect.bottom - rect.top)));
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    const COLORREF oldColour = SetDCPenColor(dc, RGB(0, 0, 242));
    DrawDashedBorder(dc, rect, d, d / 2);
    SetDCPenColor(dc, RGB(195, 227, 235));
    for (int row = 0; row < 2; ++row) {
        MoveToEx(dc, rect.left, rect.top + row, nullptr);
        LineTo(dc, rect.left + d / 2, rect.top + row);
    }
    DrawDashedBorder(dc, rect, d, d / 2 + d);
    SetDCPenColor(dc, oldColour);
    SelectObject(dc, oldPen);
}

RECT GetControlRect(TControlToolTipId id)
{
    using T = TControlToolTipId;
    switch (id) {
    case T::StipulationArrows: return StipulationArrowsRect;
    case T::MoveBack: return MoveBackRect;
    case T::RedoMove: return RedoMoveRect;
    case T::Save: return SaveRect;
    case T::HandTool: return HandToolRect;
    case T::Threads: return ThreadsIconRect;
    case T::Options: return OptionsRect;
    case T::Description: return DescriptionRect;
    case T::AddTag: return AddTagRect;
    case T::ProgressPanel: return ProgressPanelRect;
    case T::ProblemNumber: return ProblemNumberRect;
    case T::RegisterCount: return RegisterCountRect;
    case T::StartButton: return StartButtonRect;
    case T::PreviousProblem: return PrevProblemRect;
    case T::NextProblem: return NextProblemRect;
    case T::MainVariantMark: return MainVariantMarkRect;
    case T::RemainingMoves: break;  // the check box's own client area
    }
    return RECT{};
}

namespace {

void PaintInitialisationLine(HDC dc)
{
    size_t count = 0;
    {
        TPlatformLockGuard<TPlatformRecursiveLock> guard(GetProblemMapLock());
        count = TheOpenFile.Problems.size();
    }
    const std::wstring text = L"Initialization... " + std::to_wstring(count) + L"...";
    RECT line{5, 5, 640, 30};
    DrawTextW(dc, text.c_str(), (int)text.size(), &line, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
}

// The tool-tips whose rectangles follow the layout of every paint: the problem number, the stipulation arrows,
// the description, the register count and the main-variant mark (the cells of the moves list and the
// variant-branch icons are placed by the lists). The other controls keep the rectangles their tool-tips were
// made with.
void MoveToolTips()
{
    using T = TControlToolTipId;
    for (const T id : {T::ProblemNumber, T::StipulationArrows, T::Description, T::RegisterCount, T::MainVariantMark})
        SetControlToolTipRect(id, GetControlRect(id));
}

// The source of every bitmap copy of one paint, deleted when the paint ends (also after a failed one).
class TPaintPictures {
public:
    explicit TPaintPictures(HDC dc) : m_Dc(CreateCompatibleDC(dc)) {}
    ~TPaintPictures()
    {
        if (m_Dc) DeleteDC(m_Dc);
    }
    TPaintPictures(const TPaintPictures&) = delete;
    TPaintPictures& operator=(const TPaintPictures&) = delete;
    HDC Dc() const { return m_Dc; }

private:
    HDC m_Dc;
};

void PaintLayout(HDC dc, std::unique_ptr<TPaintPictures>& pictures)
{
    TChessboard* board = DisplayedChessboard;
    const bool bSettingMode = !IsNotInPositionSettingMode();
    // Worked out once for the whole paint and handed to every painter that depends on it: a solve thread that
    // ends meanwhile unlists its problem, and painters asking again could draw half the window as solving and
    // half as at rest (a STOP button beside the move arrows).
    const bool bSolving = IsCurrentProblemBeingSolved();
    // The precalculated data of the details list stay loaded for the whole paint; OnPaint gives them back.
    TakePaintDetailsReference(board, bSolving);
    DrawWhiteRectangle(dc, RECT{0, 0, 640, 30});
    DrawWhiteRectangle(dc, RECT{0, 470, 640, 500});
    pictures = std::make_unique<TPaintPictures>(dc);
    if (CurrentProblem) PaintTitleBar(dc, *CurrentProblem, bSettingMode);
    if (board) {
        PaintProblemArrows(dc);
        // A thread line under the mouse shows the position after its move.
        TChessboard hovered;
        uint16_t line = 0;
        uint8_t squares[64];
        if (GetHoveredThreadPosition(line, squares)) {
            hovered = *board;
            std::copy(squares, squares + 64, hovered.Fields);
            PaintBoard(dc, pictures->Dc(), hovered, *board, bSolving);
        } else {
            PaintBoard(dc, pictures->Dc(), *board, *board, bSolving);
        }
        PaintRightPanelBackground(dc, bSettingMode, bSolving);
        PaintProgressPanelPlace(dc, *board);
        PaintPaletteOrTabs(dc, bSettingMode, *board);
        PaintToolRow(dc, *board, bSolving);
        // Also while solving and in position-setting mode: the step empties what the last paint recorded.
        TListsPaintState lists;
        lists.bSolving = bSolving;
        lists.bPositionSettingMode = bSettingMode;
        lists.bDetailsTabSelected = DetailsTabSelected;
        lists.StipulationPlies = board->Problem ? board->Problem->StipulationPlies : board->RootPliesLeft;
        PaintMovesAndDetailsLists(dc, *board, lists);
        PaintHandTool(dc, bSettingMode);
    }
    // Hidden while the current problem is solved, except while the start of its solve empties its register:
    // the register then repaints the window as it drains, and the count shows it going down.
    PaintRegisterCount(dc, board, !bSolving || TemporaryRegisterClearing.load() != 0);
    // Also without a board: position-setting mode is a matter of the problem and its start board.
    if (bSettingMode && !bSolving) DrawDashedFrame(dc, RECT{0, 30, 400, 430});
}

}  // namespace

void OnPaint(HWND window)
{
    // The branch tool-tips of the last paint go before anything is drawn, also when no list is drawn: none may
    // stay over an icon that this paint no longer shows.
    ClearVariantBranchTooltips();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Every text that names no font of its own is drawn in the window's text font, not in the device
    // context's default font (see WindowFonts.h: that one holds the letters of one code page only).
    const HGDIOBJ oldFont = WindowTextFont ? SelectObject(dc, WindowTextFont) : nullptr;
    if (!WindowReady) {
        PaintInitialisationLine(dc);
        if (oldFont) SelectObject(dc, oldFont);
        EndPaint(window, &paint);
        return;
    }
    TPlatformLockGuard<TPlatformRecursiveLock> statusGuard(GetStatusTextLock());
    // The paint does not wait for a solve that is starting to take the board over. Such a wait would hang the
    // window: a solve thread shows its board through a task of this very thread, which the waiting paint
    // would never run, and an analysis of a later position never takes the board over at its start, so that
    // nothing would end the wait at all. Nor is there anything to wait for: a board reaches the window only
    // through this thread, so a paint always draws the board that is shown (see SetDisplayedChessboard).
    struct TPaintMark {
        TPaintMark() { PaintInProgress = true; }
        ~TPaintMark() { PaintInProgress = false; }
    } mark;
    std::unique_ptr<TPaintPictures> pictures;
    try {
        PaintLayout(dc, pictures);
        MoveToolTips();
    } catch (const std::bad_alloc&) {
        RECT line{5, 5, 640, 30};
        DrawTextW(dc, L"Out of memory...", -1, &line, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    }
    pictures.reset();
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(window, &paint);
    // Only a full paint, or a failed one, counts: the initialisation line is no paint of the window's layout.
    FirstPaintDone = true;
    ReleasePaintDetailsReference();
}
