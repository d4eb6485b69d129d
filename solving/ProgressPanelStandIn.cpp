#include "solving/ProgressPanelStandIn.h"

#include <string>

#include "app/shell/ShellState.h"
#include "solving/StatusText.h"

void PaintProgressPanel(HDC dc, const RECT& panel, const TChessboard*)
{
    const std::wstring text = GetStatusText();
    RECT area{panel.left + 2, panel.top + 1, panel.right - 2, panel.bottom};
    const HGDIOBJ oldFont = SelectObject(dc, SmallUiFont ? (HGDIOBJ)SmallUiFont : GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.c_str(), (int)text.size(), &area, DT_WORDBREAK | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}
