/*
 * Builds chess figures from polygons and ellipses and keeps one finished bitmap per figure code
 * and square colour. LoadBoardBitmaps fills both maps through MakePicture, which paints the square
 * and has DrawFigure put the figure on it. GetPieceBitmap only looks handles up, so it gives null
 * until loading has run. The maps keep the handles, so a caller must not delete what it receives.
 */
#include "app/paint/PiecePictures.h"

#include <iterator>
#include <map>

#include "app/paint/MainWindowPaint.h"
#include "core/Chessboard.h"

uint8_t FigureBitmapIndex[161] = {};

namespace {

// Key 0 is the empty square, which also serves as the fallback for codes without a picture.
std::map<uint8_t, HBITMAP> PieceBitmapsLight;
std::map<uint8_t, HBITMAP> PieceBitmapsDark;

// Bit 0x40 marks white and 0x80 black, and the low five bits choose the shape: 0x4C is the white
// queen, 0x90 the black knight.
constexpr uint8_t kFigureCodes[] = {0x42, 0x82, 0x50, 0x90, 0x44, 0x84, 0x48, 0x88, 0x4C, 0x8C, 0x41, 0x81};

// Shapes are given on a 50 x 50 grid and scaled to the target rectangle.
struct TScaler {
    RECT rect;
    // Multiplying before dividing keeps small rectangles usable: at a width of 25, x = 39 gives 39
    // * 25 / 50 = 19, while 25 / 50 taken first would give 0.
    int X(int x) const { return rect.left + x * (rect.right - rect.left) / 50; }
    int Y(int y) const { return rect.top + y * (rect.bottom - rect.top) / 50; }
    POINT P(int x, int y) const { return POINT{X(x), Y(y)}; }
};

// A shape may have at most 16 points, the size of the array; the longest outlines here have 12.
void DrawPolygon(HDC dc, const TScaler& s, std::initializer_list<POINT> points)
{
    POINT scaled[16];
    int n = 0;
    for (const POINT& p : points) scaled[n++] = s.P(p.x, p.y);
    Polygon(dc, scaled, n);
}

void DrawEllipse(HDC dc, const TScaler& s, int left, int top, int right, int bottom)
{
    Ellipse(dc, s.X(left), s.Y(top), s.X(right), s.Y(bottom));
}

void DrawBase(HDC dc, const TScaler& s) { DrawPolygon(dc, s, {{11, 44}, {39, 44}, {37, 38}, {13, 38}}); }

// Later shapes cover earlier ones with the current brush, so the base comes last and hides the
// lower edge of the body.
void DrawPawn(HDC dc, const TScaler& s)
{
    DrawPolygon(dc, s, {{16, 39}, {34, 39}, {29, 24}, {21, 24}});
    DrawEllipse(dc, s, 18, 9, 32, 25);
    DrawBase(dc, s);
}

void DrawRook(HDC dc, const TScaler& s)
{
    DrawPolygon(dc, s, {{15, 39}, {35, 39}, {33, 17}, {17, 17}});
    DrawPolygon(dc, s, {{13, 18}, {37, 18}, {37, 8}, {32, 8}, {32, 12}, {27, 12}, {27, 8}, {23, 8}, {23, 12},
                        {18, 12}, {18, 8}, {13, 8}});
    DrawBase(dc, s);
}

void DrawKnight(HDC dc, const TScaler& s)
{
    DrawPolygon(dc, s, {{15, 39}, {36, 39}, {37, 22}, {31, 10}, {24, 7}, {22, 11}, {15, 16}, {10, 26}, {13, 29},
                        {19, 25}, {23, 24}, {17, 32}});
    DrawBase(dc, s);
}

void DrawBishop(HDC dc, const TScaler& s)
{
    DrawPolygon(dc, s, {{17, 39}, {33, 39}, {30, 31}, {20, 31}});
    DrawEllipse(dc, s, 16, 11, 34, 34);
    DrawEllipse(dc, s, 22, 4, 28, 10);
    DrawBase(dc, s);
}

void DrawQueen(HDC dc, const TScaler& s)
{
    DrawPolygon(dc, s, {{14, 39}, {36, 39}, {41, 13}, {33, 27}, {30, 10}, {25, 26}, {20, 10}, {17, 27}, {9, 13}});
    // The x values repeat the four tips of the crown, so each tip gets a ball.
    for (int x : {9, 20, 30, 41}) DrawEllipse(dc, s, x - 3, 7, x + 3, 13);
    DrawBase(dc, s);
}

void DrawKing(HDC dc, const TScaler& s)
{
    DrawPolygon(dc, s, {{14, 39}, {36, 39}, {40, 22}, {32, 18}, {25, 21}, {18, 18}, {10, 22}});
    // The cross tells the king from the queen at a glance.
    DrawPolygon(dc, s, {{23, 20}, {27, 20}, {27, 12}, {31, 12}, {31, 8}, {27, 8}, {27, 3}, {23, 3}, {23, 8},
                        {19, 8}, {19, 12}, {23, 12}});
    DrawBase(dc, s);
}

void DrawFigureShapes(HDC dc, uint8_t code, const TScaler& s)
{
    // The mask drops the colour bits and the 0x20 mark, so 0x42, 0x82 and 0xA2 all give 2, the
    // pawn.
    switch (code & 0x1F) {
    case 1: DrawKing(dc, s); break;
    case 2: DrawPawn(dc, s); break;
    case 4: DrawBishop(dc, s); break;
    case 8: DrawRook(dc, s); break;
    case 12: DrawQueen(dc, s); break;
    case 16: DrawKnight(dc, s); break;
    default: break;
    }
}

HBITMAP MakePicture(HDC screen, uint8_t code, bool bDark)
{
    HDC memory = CreateCompatibleDC(screen);
    // Compatible with the screen, not with the memory context: a new memory context holds a
    // monochrome bitmap, and one made to match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 50, 50);
    if (!memory || !bitmap) {
        if (memory) DeleteDC(memory);
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    const HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH square = CreateSolidBrush(bDark ? kDarkSquareColour : kLightSquareColour);
    const RECT all{0, 0, 50, 50};
    FillRect(memory, &all, square);
    DeleteObject(square);
    if (code) DrawFigure(memory, code, all);
    // The bitmap has to leave this context before it is handed out, because GDI lets a bitmap be
    // selected into only one context at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}

}  // namespace

void DrawFigure(HDC dc, uint8_t code, const RECT& rect)
{
    if (!IsValidFigureCode(code) || !code) return;
    const bool bWhite = (code & 0x40) != 0;
    HBRUSH fill = CreateSolidBrush(bWhite ? kWhiteFigureColour : kBlackFigureColour);
    HPEN outline = CreatePen(PS_SOLID, 2, bWhite ? RGB(0, 0, 0) : RGB(90, 90, 90));
    const HGDIOBJ oldBrush = SelectObject(dc, fill);
    const HGDIOBJ oldPen = SelectObject(dc, outline);
    DrawFigureShapes(dc, code, TScaler{rect});
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(outline);
    DeleteObject(fill);
}

HBITMAP GetPieceBitmap(uint8_t code, bool bDarkSquare)
{
    if (code == 0xA2) code = 0x82;  // a black pawn with its extra mark is drawn as a black pawn
    const auto& pictures = bDarkSquare ? PieceBitmapsDark : PieceBitmapsLight;
    // An invalid code is looked up as 0, and a valid code without an entry falls back to 0 on the
    // next line.
    auto found = pictures.find(IsValidFigureCode(code) ? code : 0);
    if (found == pictures.end()) found = pictures.find(0);
    return found == pictures.end() ? nullptr : found->second;
}

// The pictures are drawn here from simple shapes, one per figure code and square colour, where the board's
// bitmaps would be loaded from the program's resources: the resource numbers are known, but no picture files
// ship with the program, so there is nothing to load; the further bitmaps of the board are left out with them.
bool LoadBoardBitmaps()
{
    HDC screen = GetDC(nullptr);
    bool bAll = screen != nullptr;
    if (screen) {
        for (bool bDark : {false, true}) {
            auto& pictures = bDark ? PieceBitmapsDark : PieceBitmapsLight;
            pictures[0] = MakePicture(screen, 0, bDark);
            for (uint8_t code : kFigureCodes) pictures[code] = MakePicture(screen, code, bDark);
            // One failed picture makes the result false, but the remaining ones are still drawn.
            for (const auto& [code, bitmap] : pictures) bAll = bAll && bitmap != nullptr;
        }
        ReleaseDC(nullptr, screen);
    }
    return bAll;
}
