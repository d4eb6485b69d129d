#include "solving/ProgressPanel.h"

#include <string>

#include "solving/StatusText.h"

// Shows only the status text yet: no solve runs from the window, so there are no counters or thread lines.
void PaintProgressPanel(HDC dc, const RECT& panel, const TChessboard*, HFONT font)
{
    const std::wstring text = GetStatusText();
    RECT area{panel.left + 2, panel.top + 1, panel.right - 2, panel.bottom};
    const HGDIOBJ oldFont = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.c_str(), (int)text.size(), &area, DT_WORDBREAK | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}
