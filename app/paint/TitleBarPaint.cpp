/*
 * Paints the line above the board: problem number, stipulation, the two stipulation arrows and the
 * description with its links. PaintTitleBar selects the font and PaintTitleBarInFont works from
 * left to right, since the measured title places the arrows and limits the description's width. On
 * the way it records shared rectangles and link addresses, which therefore describe the last
 * paint. Link rectangles and addresses go by the same index, at most five of them.
 */
#include "app/paint/TitleBarPaint.h"

#include <string>

#include "platform/TextUtils.h"
#include "app/program/DatabaseLinks.h"
#include "app/program/ProblemFileLogic.h"
#include "app/paint/MainWindowPaint.h"
#include "app/state/ControlState.h"
#include "app/state/ShellState.h"
#include "app/state/WindowUtils.h"

namespace {

// The result depends on the font selected in dc, so measure with the same font that draws the
// text.
SIZE MeasureText(HDC dc, const std::wstring& text)
{
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &extent);
    return extent;
}

void PaintStipulationArrows(HDC dc, int left, bool bSettingMode)
{
    // The rectangle is set outside setting mode too, when the arrows are merely grey; the
    // description's left limit is later taken from its right edge.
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

// The description shortened to the width; when the cut would split a link the links shrink to their first
// letter and "..." and the text is fitted again.
std::wstring FitDescriptionWithLinks(HDC dc, const std::wstring& description, int maxWidth,
                                     std::vector<TDescriptionSegment>& segments)
{
    // FitDescriptionText gets the measuring as a function, so the shortening follows the real
    // pixel widths of the selected font.
    const auto measure = [dc](const std::wstring& t) { return (int)MeasureText(dc, t).cx; };
    std::wstring text = FitDescriptionText(description, maxWidth, measure);
    // The segments are changed along with the text, because their widths later decide where the
    // links lie; the caller must draw the returned text, not the original description.
    if (segments.empty() || FitSegmentsToText(segments, text, false)) return text;
    std::wstring abbreviated;
    AbbreviateDescriptionLinks(segments, abbreviated);
    text = FitDescriptionText(abbreviated, maxWidth, measure);
    FitSegmentsToText(segments, text, true);
    return text;
}

// Draws the links again in blue, underlined.
void PaintDescriptionLinks(HDC dc, const std::vector<TDescriptionSegment>& segments, const RECT& line)
{
    // This must come first: it fills the rectangles that the loop reads. The loop counts only
    // segments with an address, as the layout does, so index k means the same link in both.
    LayoutDescriptionLinks(dc, segments, line);
    const HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    const HGDIOBJ oldPen = SelectObject(dc, blue);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 255));
    int k = 0;
    for (const TDescriptionSegment& segment : segments) {
        if (segment.Url.empty()) continue;
        if (k >= 5) break;
        RECT& rect = DescriptionLinkRects[k++];
        if (rect.right > 599) rect.right = 599;
        MoveToEx(dc, rect.left, rect.bottom, nullptr);
        LineTo(dc, rect.right, rect.bottom);
        // The bottom is 30 and not line.bottom, which the caller has already moved up to the
        // text's bottom. Centring in the full height puts the blue text exactly over the black
        // text drawn before.
        RECT textRect{rect.left, line.top, 599, 30};
        DrawTextW(dc, segment.Text.c_str(), (int)segment.Text.size(), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldPen);
    DeleteObject(blue);
}

}  // namespace

std::wstring GetStipulationText(const TProblemContext& problem)
{
    // Plies are rounded up to moves for a mate, so 3 plies give "#2"; a selfmate halves them, so 4
    // plies give "s#2".
    const int n = (problem.Plies + 1) / 2;
    switch (problem.Type) {
    case PT_MATE: return L"#" + std::to_wstring(n);
    case PT_SELFMATE: return L"s#" + std::to_wstring(problem.Plies / 2);
    case PT_GAME: return std::wstring();
    // What is thrown is a std::string, so a handler for std::exception would not catch it.
    default: throw std::string("Only mate problems (type=1) supported currently.");
    }
}

namespace {

void PaintTitleBarInFont(HDC dc, const TProblemContext& problem, bool bSettingMode);

}  // namespace

// The title and the description are drawn and measured in the window's text font, whatever font the rest of
// the paint has selected. That was the device context's default font, which holds the letters of one code
// page only: a description with Polish or Ukrainian letters came out wrong (WindowFonts.h).
void PaintTitleBar(HDC dc, const TProblemContext& problem, bool bSettingMode)
{
    const HGDIOBJ oldFont = SelectObject(dc, WindowTextFont ? (HGDIOBJ)WindowTextFont : GetStockObject(SYSTEM_FONT));
    PaintTitleBarInFont(dc, problem, bSettingMode);
    SelectObject(dc, oldFont);
}

namespace {

void PaintTitleBarInFont(HDC dc, const TProblemContext& problem, bool bSettingMode)
{
    const std::wstring number = std::to_wstring(problem.Id) + L".";
    std::wstring stipulation;
    try {
        stipulation = GetStipulationText(problem);
    } catch (const std::string& error) {
        // A problem of a type the program cannot solve: its title says so in place of the stipulation.
        stipulation = AnsiToWide(error);
    }
    const std::wstring title = number + L" " + stipulation;
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    RECT titleRect{31, 0, 640, 30};
    DrawTextW(dc, title.c_str(), (int)title.size(), &titleRect, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    const SIZE numberSize = MeasureText(dc, number);
    SetRectFromSize(ProblemNumberRect, 31, 0, numberSize.cx, numberSize.cy);
    const SIZE titleSize = MeasureText(dc, title);
    // A title line taller than 18 pixels is taken as the sign of a scaled display.
    DisplayScalingDetected = titleSize.cy > 18;
    PaintStipulationArrows(dc, titleSize.cx + 31, bSettingMode);
    // The number's width counts once alone and once inside the title. With a number 20 wide and a
    // title 50 wide, used is 20 + 22 + 50 = 92: the description may be 488 wide and is centred
    // between 46 and 640.
    const int used = numberSize.cx + 22 + titleSize.cx;

    std::vector<TDescriptionSegment> segments;
    if (!BuildDatabaseLink(problem.Description, segments)) SplitFirstUrl(problem.Description, segments);
    // Cleared before the early return below, so that a problem without a description does not keep
    // the links of the one shown before.
    for (int k = 0; k < 5; ++k) DescriptionLinkRects[k] = RECT{}, DescriptionLinkUrls[k].clear();
    if (problem.Description.empty()) {
        SetRectFromSize(DescriptionRect, 120, 0, 470, 30);
        return;
    }
    RECT area{used / 2, 0, 640, 30};
    const std::wstring text = FitDescriptionWithLinks(dc, problem.Description, 580 - used, segments);
    const SIZE size = MeasureText(dc, text);
    // The tool-tip takes the line's left and right from the whole area; drawn with links, the area's bottom is
    // the text's bottom.
    LONG bottom = area.bottom;
    if (segments.empty()) {
        DrawTextW(dc, text.c_str(), (int)text.size(), &area, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    } else {
        RECT line = area;
        // Centred by hand because the link layout adds up widths from a known left edge. Between
        // 46 and 640, a text 101 wide starts at 46 + (594 - 101 + 1) / 2 = 293.
        line.left += (line.right - line.left - size.cx + 1) / 2;
        DrawTextW(dc, text.c_str(), (int)text.size(), &line, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
        // Half the text height below the middle: with a height of 16 the bottom is 15 + 8 = 23,
        // which is where the links are underlined.
        line.bottom = line.top + (line.bottom - line.top) / 2 + size.cy / 2;
        PaintDescriptionLinks(dc, segments, line);
        bottom = line.bottom;
    }
    // The measured text with 5 pixels added on both sides.
    SetRectFromSize(DescriptionRect, area.left + (area.right - area.left) / 2 - size.cx / 2 - 5,
                    area.top + (bottom - area.top) / 2 - size.cy / 2, size.cx + 10, size.cy);
    if (DescriptionRect.left < 100) DescriptionRect.left = 100;
    if (DescriptionRect.right > 540) DescriptionRect.right = 540;
    // This limit comes last so that it wins over the 100 above: after a long title the
    // description's rectangle still starts to the right of the arrows.
    if (DescriptionRect.left < StipulationArrowsRect.right) DescriptionRect.left = StipulationArrowsRect.right;
}

}  // namespace

// Walks the segments in display order and adds up their widths, counting plain text too, since it
// pushes the links after it to the right. With line.left at 200, 40 pixels of text and then a link
// 60 wide, the link lies from 240 to 300. Only the entries of links found are written, so the
// caller clears the others beforehand.
void LayoutDescriptionLinks(HDC dc, const std::vector<TDescriptionSegment>& segments, const RECT& line)
{
    int offset = 0, placed = 0;
    for (const TDescriptionSegment& segment : segments) {
        if (placed >= 5) break;
        const int width = (int)MeasureText(dc, segment.Text).cx;
        if (!segment.Url.empty()) {
            RECT& rect = DescriptionLinkRects[placed];
            // Both edges stop at line.right, so a link that starts beyond the line gets a
            // rectangle of zero width.
            rect = RECT{std::min<LONG>(line.left + offset, line.right), line.top,
                        std::min<LONG>(line.left + offset + width, line.right), line.bottom};
            DescriptionLinkUrls[placed++] = segment.Url;
        }
        offset += width;
    }
}
