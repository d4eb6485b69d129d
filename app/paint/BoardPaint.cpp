#include "app/paint/BoardPaint.h"

#include <string>

#include "app/program/StartButtonChoice.h"
#include "app/state/ControlState.h"
#include "app/model/EditHistory.h"
#include "app/paint/MainWindowPaint.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "app/paint/PiecePictures.h"
#include "app/state/ShellState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/WindowUtils.h"
#include "solving/control/SolvingControl.h"
#include "solving/control/SolvingWindow.h"

namespace {

// A round green button with a white arrow pointing left or right.
void DrawProblemArrow(HDC dc, const RECT& rect, bool bRight)
{
    HBRUSH green = CreateSolidBrush(RGB(60, 170, 60));
    const HGDIOBJ oldBrush = SelectObject(dc, green);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, rect.left + 2, rect.top + 2, rect.right - 1, rect.bottom - 1);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2, dx = bRight ? 6 : -6;
    const POINT arrow[] = {{cx + dx, cy}, {cx - dx, cy - 7}, {cx - dx, cy + 7}};
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(green);
}

// A frame inside the rectangle, `width` pixels wide.
void FrameInside(HDC dc, RECT rect, COLORREF colour, int width)
{
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < width; ++i) {
        FrameRect(dc, &rect, brush);
        ShrinkRectByOne(rect);
    }
    DeleteObject(brush);
}

// Over the target of a legal promotion: the four figures to promote to in the quarters the release reads
// (left upper queen, left lower bishop, right upper rook, right lower knight).
void PaintPromotionChooser(HDC dc, const RECT& place, bool bWhite)
{
    FillSolid(dc, place, bWhite ? RGB(240, 240, 240) : RGB(90, 90, 90));
    const u8 colour = bWhite ? FC_WHITE : FC_BLACK;
    const u8 figures[4] = {(u8)(colour | FT_QUEEN), (u8)(colour | FT_ROOK), (u8)(colour | FT_BISHOP), (u8)(colour | FT_KNIGHT)};
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int left = place.left + (quarter % 2) * 25, top = place.top + (quarter / 2) * 25;
        DrawFigure(dc, figures[quarter], RECT{left, top, left + 25, top + 25});
    }
}

// The frames of the square a figure is dragged from and of the square under the pointer: blue-violet in
// position-setting mode, else green, or red over an illegal move.
void PaintDragFrames(HDC dc)
{
    const COLORREF colour = !IsNotInPositionSettingMode() ? RGB(128, 128, 255) : DragMoveIllegal ? RGB(255, 0, 0) : RGB(34, 204, 34);
    for (const int square : {(int)MoveFromSquare, (int)DragTargetSquare}) {
        if (square < 0 || square >= 64) continue;
        const RECT place = GetBoardSquareRect(square % 8, square / 8);
        if (square == DragTargetSquare && PromotionChooserShown) {
            const int rank = square / 8;
            if (rank == 7 || rank == 0) PaintPromotionChooser(dc, place, rank == 7);
            FrameInside(dc, place, colour, 1);
        } else {
            FrameInside(dc, place, colour, 3);
        }
    }
}

void PaintSquares(HDC dc, HDC pictures, const TChessboard& board)
{
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            const int square = file + 8 * rank;
            const bool bDark = (file + rank) % 2 == 0;
            const RECT place = GetBoardSquareRect(file, rank);
            if (HBITMAP picture = GetPieceBitmap(board.Fields[square], bDark)) {
                const HGDIOBJ old = SelectObject(pictures, picture);
                BitBlt(dc, place.left, place.top, 50, 50, pictures, 0, 0, SRCCOPY);
                SelectObject(pictures, old);
            }
        }
}

// The frame of the square a shown move starts from or went to. The presentation of a found move highlights its
// from-square, then its to-square, and repaints the board each time: the board's painting is where that
// highlight becomes visible, so it is drawn here, after the drag frames, as a red frame three pixels wide like
// theirs.
void PaintHighlightedField(HDC dc)
{
    const int square = HighlightedField.load();
    if (square < 0 || square >= 64) return;
    const RECT place = GetBoardSquareRect(square % 8, square / 8);
    constexpr int kWidth = 3;
    const COLORREF colour = RGB(255, 0, 0);
    FillSolid(dc, RECT{place.left, place.top, place.right, place.top + kWidth}, colour);
    FillSolid(dc, RECT{place.left, place.bottom - kWidth, place.right, place.bottom}, colour);
    FillSolid(dc, RECT{place.left, place.top, place.left + kWidth, place.bottom}, colour);
    FillSolid(dc, RECT{place.right - kWidth, place.top, place.right, place.bottom}, colour);
}

void PaintStrips(HDC dc)
{
    FillSolid(dc, RECT{0, 430, 400, 468}, RGB(255, 255, 255));
    FillSolid(dc, RECT{400, 30, 430, 430}, RGB(255, 255, 255));
    for (int i = 0; i < 8; ++i) {
        const RECT fileSquare = GetBoardSquareRect(i, 0);
        const wchar_t letter[2] = {(wchar_t)(L'a' + i), 0};
        DrawTextIn(dc, letter, RECT{fileSquare.left, 432, fileSquare.right, 448}, DT_SINGLELINE | DT_CENTER,
                   RGB(64, 64, 64));
        const RECT rankSquare = GetBoardSquareRect(0, i);
        const wchar_t digit[2] = {(wchar_t)(L'1' + i), 0};
        DrawTextIn(dc, digit, RECT{402, rankSquare.top, 428, rankSquare.bottom}, DT_SINGLELINE | DT_VCENTER,
                   RGB(64, 64, 64));
    }
}

// The paused button's two halves: the stop strip (x <= 17) stops, the rest resumes. Drawn, not written: the
// window's fonts under some systems have no glyph for the play and stop signs and showed an empty box.
void PaintPausedMarks(HDC dc)
{
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT stop{6, 477, 15, 487};
    FillRect(dc, &stop, white);
    const HGDIOBJ oldBrush = SelectObject(dc, white);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    const POINT play[3] = {{26, 475}, {26, 489}, {39, 482}};
    Polygon(dc, play, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(white);
}

// The eight pictures of the button as a face colour, a word and a mark.
void PaintStartButton(HDC dc, const TChessboard& board, bool bSolving)
{
    SetRectFromSize(StartButtonRect, 0, 463, 51, 31);
    // Also without a current problem (an empty file): a run, a presentation or a regression test still shows
    // STOP or the paused button, and otherwise the plain START.
    TStartButtonInputs inputs;
    const uint8_t runState = MainVariantRunState.load(), animationState = VariantAnimationState.load();
    inputs.bBusy = bSolving || runState != 0 || animationState != 0 || RegressionTestRunning;
    inputs.bPaused = (inputs.bBusy && CurrentProblem && CurrentProblem->SolveState.State == SS_PAUSE) || runState == 2 ||
                     animationState == 2;
    inputs.bSettingMode = !IsNotInPositionSettingMode();
    using P = TStartButtonPicture;
    const P picture = ChooseStartButtonPicture(board, CurrentProblem, inputs);
    const COLORREF face = picture == P::Stop     ? RGB(220, 40, 40)
                          : picture == P::Paused ? RGB(200, 60, 60)
                          : picture == P::StartGreyed ? RGB(170, 170, 170)
                                                      : RGB(40, 160, 60);
    const wchar_t* word = picture == P::Stop ? L"STOP" : picture == P::Paused ? L"" : L"START";
    const wchar_t* mark = picture == P::StartUnknownDefence ? L"!"
                          : picture == P::StartKnownDefence ? L"\u25A0!"
                          : picture == P::StartMateKnown    ? L"\u25A0\u25A0"
                          : picture == P::StartAnswerKnown  ? L"\u25A0"
                                                            : L"";
    HBRUSH brush = CreateSolidBrush(face);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    RoundRect(dc, 2, 470, 49, 494, 8, 8);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DrawTextIn(dc, word, RECT{2, 470, 49, 494}, DT_SINGLELINE | DT_CENTER | DT_VCENTER, RGB(255, 255, 255));
    if (picture == P::Paused) PaintPausedMarks(dc);
    if (*mark) DrawTextIn(dc, mark, RECT{2, 470, 48, 482}, DT_SINGLELINE | DT_RIGHT | DT_TOP, RGB(255, 230, 0));
}

}  // namespace

void PaintProblemArrows(HDC dc)
{
    SetRectFromSize(PrevProblemRect, 0, 0, 29, 29);
    SetRectFromSize(NextProblemRect, 599, 0, 29, 29);
    DrawProblemArrow(dc, RECT{0, 0, 29, 29}, false);
    DrawProblemArrow(dc, RECT{599, 0, 628, 29}, true);
}

void PaintBoard(HDC dc, HDC pictures, const TChessboard& squares, const TChessboard& displayed, bool bSolving)
{
    PaintSquares(dc, pictures, squares);
    PaintDragFrames(dc);
    PaintHighlightedField(dc);
    PaintStrips(dc);
    PaintStartButton(dc, displayed, bSolving);
}

void PaintPaletteOrTabs(HDC dc, bool bSettingMode, const TChessboard& displayed)
{
    MovesTabRect = DetailsTabRect = RECT{};
    if (!bSettingMode && HasPositionDetailsData(displayed)) {
        PaintListTabs(dc);
        return;
    }
    static constexpr uint8_t kWhite[] = {0x41, 0x4C, 0x48, 0x44, 0x50, 0x42};
    FillSolid(dc, RECT{430, 30, 623, 85}, bSettingMode ? RGB(235, 235, 245) : RGB(225, 225, 225));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 6; ++column) {
            const uint8_t code = row == 0 ? kWhite[column] : (uint8_t)((kWhite[column] & 0x3F) | 0x80);
            DrawFigure(dc, code, RECT{430 + 32 * column, 30 + 27 * row, 462 + 32 * column, 57 + 27 * row});
        }
    if (!bSettingMode) {
        // Greyed: the palette works only in position-setting mode.
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 200, 200));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        RECT palette{430, 30, 623, 85};
        FillRect(dc, &palette, hatch);
        SetBkMode(dc, oldMode);
        DeleteObject(hatch);
        return;
    }
    // The figure chosen last, which a click on the board places: a green frame two pixels wide.
    const int column = SelectedPaletteFigure && FigureType(SelectedPaletteFigure) ? PieceToColumn(SelectedPaletteFigure) : -1;
    if (column >= 0) {
        const int top = IsWhiteFigure(SelectedPaletteFigure) ? 30 : 57;
        FrameInside(dc, RECT{430 + 32 * column, top, 462 + 32 * column, top + 28}, RGB(34, 204, 34), 2);
    }
}

void PaintHandTool(HDC dc, bool bSettingMode)
{
    SetRectCorners(HandToolRect, 400, 430, 433, 469);
    HBRUSH brush = CreateSolidBrush(bSettingMode ? RGB(250, 210, 60) : RGB(190, 190, 190));
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // A raised palm with four fingers and a thumb.
    RoundRect(dc, 407, 446, 427, 466, 6, 6);
    for (int finger = 0; finger < 4; ++finger) RoundRect(dc, 407 + 5 * finger, 434, 412 + 5 * finger, 450, 4, 4);
    RoundRect(dc, 401, 450, 409, 458, 4, 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}
