#include "app/paint/TitleBarPaint.h"

#include "app/files/ProblemFileLogic.h"
#include "app/paint/MainWindowPaint.h"
#include "app/window/ProblemNumberBox.h"
#include "app/window/WindowUtils.h"

namespace {

SIZE MeasureText(HDC dc, const std::wstring& text)
{
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &extent);
    return extent;
}

void PaintStipulationArrows(HDC dc, int left, bool bSettingMode)
{
    SetRectFromSize(StipulationArrowsRect, left, 0, 22, 30);
    HBRUSH brush = CreateSolidBrush(bSettingMode ? RGB(0, 0, 0) : RGB(170, 170, 170));
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int cx = left + 11;
    const POINT up[] = {{cx, 4}, {cx - 6, 13}, {cx + 6, 13}};
    const POINT down[] = {{cx, 26}, {cx - 6, 17}, {cx + 6, 17}};
    Polygon(dc, up, 3);
    Polygon(dc, down, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

}  // namespace

std::wstring GetStipulationText(const TProblemContext& problem)
{
    const int n = (problem.Plies + 1) / 2;
    switch (problem.Type) {
    case PT_MATE: return L"#" + std::to_wstring(n);
    case PT_SELFMATE: return L"s#" + std::to_wstring((problem.Plies - 1) / 2);
    default: return std::wstring();
    }
}

void PaintTitleBar(HDC dc, const TProblemContext& problem, bool bSettingMode)
{
    const std::wstring number = std::to_wstring(problem.Id) + L".";
    const std::wstring title = number + L" " + GetStipulationText(problem);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    RECT titleRect{31, 0, 640, 30};
    DrawTextW(dc, title.c_str(), (int)title.size(), &titleRect, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    const SIZE numberSize = MeasureText(dc, number);
    SetRectFromSize(ProblemNumberRect, 31, 0, numberSize.cx, numberSize.cy);
    const SIZE titleSize = MeasureText(dc, title);
    DisplayScalingDetected = titleSize.cy > 18;
    PaintStipulationArrows(dc, titleSize.cx + 31, bSettingMode);
    const int used = numberSize.cx + 22 + titleSize.cx;

    if (problem.Description.empty()) {
        SetRectFromSize(DescriptionRect, 120, 0, 470, 30);
        return;
    }
    // Links to outside problem databases in the description come with the database links.
    RECT area{used / 2, 0, 640, 30};
    const std::wstring text = FitDescriptionText(problem.Description, 580 - used,
                                                 [dc](const std::wstring& t) { return (int)MeasureText(dc, t).cx; });
    const SIZE size = MeasureText(dc, text);
    DrawTextW(dc, text.c_str(), (int)text.size(), &area, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    SetRectFromSize(DescriptionRect, area.left + (area.right - area.left) / 2 - size.cx / 2 - 5,
                    area.top + (area.bottom - area.top) / 2 - size.cy / 2, size.cx + 10, size.cy);
    if (DescriptionRect.left < 100) DescriptionRect.left = 100;
    if (DescriptionRect.right > 540) DescriptionRect.right = 540;
    if (DescriptionRect.left < StipulationArrowsRect.right) DescriptionRect.left = StipulationArrowsRect.right;
}
