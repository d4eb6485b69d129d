/*
 * Draws one bitmap per picture and attaches it to the menu commands that share it. The entry point
 * walks a table from pictures to command ids, and on first use has every picture rendered into its
 * own memory bitmap. The drawing helpers take coordinates on the 16 x 16 grid, scale them to
 * pixels and use whatever pen and brush are selected in the device context. The finished handles
 * stay in a file-wide array, because a menu refers to its item bitmaps without owning them.
 */
#include "app/paint/MenuPictures.h"

#include <cstdint>
#include <initializer_list>

#include "app/program/CommandIds.h"

namespace {

// What a picture shows; each is drawn on a 16 x 16 grid scaled to the check-mark size.
enum class TMenuPicture : uint8_t {
    // The values index the bitmap array, so a new picture goes before Count and needs its own case
    // in DrawPicture; without one its bitmap shows only the background.
    Solve, StopOrPause, BestDefence, RotateView, PositionSetting, Save, NextProblem, PreviousProblem,
    ThreadsHint, Options, SaveMainVariant, Resume, MoveBack, RedoMove, AddTag, Count
};

struct TPictureItems {
    TMenuPicture picture;
    // An initializer_list owns no elements. The ones in kItems stay valid because their arrays
    // live as long as that namespace-scope table.
    std::initializer_list<uint16_t> commands;
};

const TPictureItems kItems[] = {
    {TMenuPicture::Solve, {CMD_SOLVE, CMD_SOLVE_ALL, CMD_HEURISTICS_SOLVE, CMD_HEURISTICS_SOLVE_ALL}},
    {TMenuPicture::StopOrPause, {CMD_STOP, CMD_PAUSE, CMD_PAUSE_ONE_THREAD}},
    {TMenuPicture::BestDefence, {CMD_BEST_DEFENCE, CMD_BEST_DEFENCE_THOROUGH}},
    {TMenuPicture::RotateView, {CMD_ROTATE_VIEW}},
    {TMenuPicture::PositionSetting, {CMD_TOGGLE_POSITION_SETTING}},
    {TMenuPicture::Save, {CMD_SAVE_FILE_TWIN, CMD_SAVE_FILE}},
    {TMenuPicture::NextProblem, {CMD_NEXT_PROBLEM}},
    {TMenuPicture::PreviousProblem, {CMD_PREVIOUS_PROBLEM}},
    {TMenuPicture::ThreadsHint, {CMD_THREADS_HINT}},
    {TMenuPicture::Options, {CMD_OPTIONS}},
    {TMenuPicture::SaveMainVariant, {CMD_SAVE_MAIN_VARIANT}},
    {TMenuPicture::Resume, {CMD_RESUME}},
    {TMenuPicture::MoveBack, {CMD_MOVE_BACK}},
    {TMenuPicture::RedoMove, {CMD_REDO_MOVE}},
    {TMenuPicture::AddTag, {CMD_ADD_TAG}},
};

HBITMAP Pictures[(int)TMenuPicture::Count] = {};

struct TGrid {
    int width, height;
    // Multiplies before dividing, so precision is lost only in the final truncation: at width 15,
    // x = 14 gives 14 * 15 / 16 = 13, and x = 16 gives 15, one past the last pixel.
    POINT P(int x, int y) const { return POINT{x * width / 16, y * height / 16}; }
};

void Shape(HDC dc, const TGrid& g, std::initializer_list<POINT> points)
{
    // Room for 16 corners; further ones are dropped. The longest outline below has 9.
    POINT scaled[16];
    int n = 0;
    for (const POINT& p : points)
        if (n < 16) scaled[n++] = g.P(p.x, p.y);
    // Polygon joins the last corner to the first, so outlines don't repeat their starting point.
    Polygon(dc, scaled, n);
}

void Box(HDC dc, const TGrid& g, int left, int top, int right, int bottom)
{
    const POINT a = g.P(left, top), b = g.P(right, bottom);
    Rectangle(dc, a.x, a.y, b.x, b.y);
}

void DrawDisk(HDC dc, const TGrid& g, COLORREF label)
{
    Box(dc, g, 2, 2, 14, 14);
    const HBRUSH brush = CreateSolidBrush(label);
    const HGDIOBJ old = SelectObject(dc, brush);
    // The label shares the top edge of the body and is drawn second, so it covers the body's fill
    // there.
    Box(dc, g, 5, 2, 11, 7);
    SelectObject(dc, old);
    DeleteObject(brush);
}

void DrawPicture(HDC dc, const TGrid& g, TMenuPicture picture)
{
    switch (picture) {
    case TMenuPicture::Solve: Shape(dc, g, {{4, 2}, {13, 8}, {4, 14}}); break;
    case TMenuPicture::StopOrPause:
        // One picture for Stop and both pauses: two bars.
        Box(dc, g, 3, 3, 7, 13);
        Box(dc, g, 9, 3, 13, 13);
        break;
    case TMenuPicture::Resume:
        Box(dc, g, 2, 3, 5, 13);
        Shape(dc, g, {{7, 3}, {14, 8}, {7, 13}});
        break;
    case TMenuPicture::BestDefence: Shape(dc, g, {{3, 2}, {13, 2}, {13, 8}, {8, 14}, {3, 8}}); break;
    case TMenuPicture::RotateView:
        // Arc runs counterclockwise by default, from the right (14, 8) to the top (8, 2), so just
        // the upper right quarter appears. The triangle after it is the arrow head at the right
        // end.
        Arc(dc, g.P(2, 2).x, g.P(2, 2).y, g.P(14, 14).x, g.P(14, 14).y, g.P(14, 8).x, g.P(14, 8).y, g.P(8, 2).x,
            g.P(8, 2).y);
        Shape(dc, g, {{11, 6}, {15, 6}, {13, 10}});
        break;
    case TMenuPicture::PositionSetting:
        Shape(dc, g, {{4, 14}, {4, 6}, {6, 6}, {6, 2}, {8, 2}, {8, 6}, {10, 3}, {12, 3}, {12, 14}});
        break;
    case TMenuPicture::Save: DrawDisk(dc, g, RGB(255, 255, 255)); break;
    case TMenuPicture::SaveMainVariant: DrawDisk(dc, g, RGB(230, 180, 40)); break;
    case TMenuPicture::NextProblem: Shape(dc, g, {{2, 6}, {9, 6}, {9, 2}, {15, 8}, {9, 14}, {9, 10}, {2, 10}}); break;
    case TMenuPicture::PreviousProblem: Shape(dc, g, {{14, 6}, {7, 6}, {7, 2}, {1, 8}, {7, 14}, {7, 10}, {14, 10}}); break;
    case TMenuPicture::MoveBack: Shape(dc, g, {{12, 3}, {12, 13}, {3, 8}}); break;
    case TMenuPicture::RedoMove: Shape(dc, g, {{4, 3}, {4, 13}, {13, 8}}); break;
    case TMenuPicture::ThreadsHint:
        for (int y : {3, 7, 11}) Box(dc, g, 2, y, 14, y + 2);
        break;
    case TMenuPicture::Options:
        Ellipse(dc, g.P(2, 2).x, g.P(2, 2).y, g.P(14, 14).x, g.P(14, 14).y);
        // Filled with the same brush as the outer ellipse; only the pen outline makes the inner
        // circle visible.
        Ellipse(dc, g.P(6, 6).x, g.P(6, 6).y, g.P(10, 10).x, g.P(10, 10).y);
        break;
    case TMenuPicture::AddTag: Shape(dc, g, {{2, 5}, {10, 5}, {14, 8}, {10, 11}, {2, 11}}); break;
    case TMenuPicture::Count: break;
    }
}

HBITMAP MakePicture(HDC screen, int width, int height, TMenuPicture picture)
{
    // Made from the screen context, since a new memory context holds a monochrome bitmap and would
    // yield a monochrome one.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HDC dc = CreateCompatibleDC(screen);
    if (!bitmap || !dc) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        return nullptr;
    }
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, width, height};
    // The bitmap has no transparency, so the area around the shape gets the menu colour. The
    // system owns this brush, and it must not be deleted.
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    const HBRUSH fill = CreateSolidBrush(RGB(40, 90, 170));
    const HGDIOBJ oldBrush = SelectObject(dc, fill);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    DrawPicture(dc, TGrid{width, height}, picture);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
    // The bitmap has to leave the memory context before the menu can draw it from another one.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return bitmap;
}

}  // namespace

bool SetMenuItemPictures(HMENU menu)
{
    if (!menu) return false;
    const LONG size = (LONG)GetMenuCheckMarkDimensions();
    const int width = LOWORD(size), height = HIWORD(size);
    bool bOk = true;
    // A non-null first entry means an earlier call has drawn the set, and its handles are reused.
    if (!Pictures[0]) {
        const HDC screen = GetDC(nullptr);
        for (int i = 0; i < (int)TMenuPicture::Count; ++i) Pictures[i] = MakePicture(screen, width, height, (TMenuPicture)i);
        ReleaseDC(nullptr, screen);
    }
    for (const TPictureItems& item : kItems) {
        const HBITMAP picture = Pictures[(int)item.picture];
        if (!picture) {
            // One missing picture makes the result false, but the remaining rows are still
            // applied.
            bOk = false;
            continue;
        }
        // The call's result is ignored, so a command absent from this menu doesn't affect the
        // return value.
        for (uint16_t command : item.commands) SetMenuItemBitmaps(menu, command, MF_BYCOMMAND, picture, picture);
    }
    return bOk;
}
