#include "app/paint/MainWindowPaint.h"

#include <string>

#include "app/LanguageTexts.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "app/shell/ShellState.h"
#include "app/window/MainWindowStandIns.h"
#include "app/window/WindowUtils.h"
#include "problems/ProblemContext.h"

bool DisplayScalingDetected = false;

namespace {

constexpr COLORREF kLightSquare = RGB(240, 217, 181);
constexpr COLORREF kDarkSquare = RGB(181, 136, 99);
constexpr COLORREF kPanel = RGB(0xC3, 0xE3, 0xEB);
constexpr COLORREF kTitleText = RGB(0, 0, 0x80);

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Stand-in for the board painting: the squares without figures, and the file and rank letters.
void PaintBoard(HDC dc)
{
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            FillSolid(dc, GetBoardSquareRect(file, rank), (file + rank) % 2 ? kLightSquare : kDarkSquare);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x40, 0x40, 0x40));
    for (int i = 0; i < 8; ++i) {
        const RECT square = GetBoardSquareRect(i, 0);
        const wchar_t fileLetter[2] = {(wchar_t)(L'a' + i), 0};
        TextOutW(dc, square.left + 21, 434, fileLetter, 1);
        const RECT rankSquare = GetBoardSquareRect(0, i);
        const wchar_t rankDigit[2] = {(wchar_t)(L'1' + i), 0};
        TextOutW(dc, 404, rankSquare.top + 18, rankDigit, 1);
    }
}

void PaintTitle(HDC dc, const RECT& client)
{
    RECT title{0, 0, client.right, 30};
    FillSolid(dc, title, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTitleText);
    const std::wstring text = L"Karvenlode";
    DrawTextW(dc, text.c_str(), (int)text.size(), &title, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &extent);
    if (extent.cy > 18) DisplayScalingDetected = true;
}

void PaintWindow(HDC dc, const RECT& client)
{
    FillSolid(dc, client, RGB(255, 255, 255));
    const HGDIOBJ oldFont = SelectObject(dc, SmallUiFont ? (HGDIOBJ)SmallUiFont : GetStockObject(DEFAULT_GUI_FONT));
    if (!WindowReady) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT text = client;
        DrawTextW(dc, Tr(TMsg::Initialising), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    } else {
        PaintTitle(dc, client);
        RECT panel{420, 30, client.right, client.bottom};
        FillSolid(dc, panel, kPanel);
        PaintBoard(dc);
        if (const TChessboard* displayed = GetDisplayedChessboard()) {
            TListsPaintState state;
            state.StipulationPlies = displayed->Problem ? displayed->Problem->StipulationPlies : displayed->RootPliesLeft;
            // The tabs and position-setting mode come with the right panel and the board editing.
            PaintMovesAndDetailsLists(dc, *displayed, state);
        }
    }
    SelectObject(dc, oldFont);
}

}  // namespace

void OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
    if (buffer && bitmap) {
        const HGDIOBJ old = SelectObject(buffer, bitmap);
        PaintWindow(buffer, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
    } else {
        PaintWindow(dc, client);  // no memory for a back buffer: draw straight on the window
    }
    if (bitmap) DeleteObject(bitmap);
    if (buffer) DeleteDC(buffer);
    EndPaint(window, &paint);
    FirstPaintDone = true;
}

// The figure pictures come with the board painting; nothing is loaded yet.
bool LoadBoardBitmaps() { return true; }
