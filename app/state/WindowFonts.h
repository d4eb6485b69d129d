// The two fonts the main window paints its own texts in, made once at start-up (SmallUiFont and WindowTextFont,
// app/state/ShellState.h). Inline, so that a test driver that judges the painted texts draws them in the same
// fonts as the program.
#pragma once
#include <windows.h>

// The font of every text the painting draws without naming a font of its own (the title and the description,
// the tabs, the lists, the start button's word, the clock and the rest).
//
// Those texts used to be drawn in the device context's default font, the system font. That is a bitmap font
// that holds the letters of one code page only: the Ukrainian tab labels came out as rows of bars, and a
// description with Polish or Ukrainian letters came out wrong ("Zażółć, Ukr: Київ" as "Zalóll, Ukr: IIII"),
// while the edit boxes, the menus and the saved file had the right letters. The texts are drawn in Tahoma
// instead, a TrueType font with the Latin, Polish and Cyrillic letters on every system (any character set is
// accepted, and a TrueType font is taken even where that face is missing), with the cell height and the
// weight of the default font, so that the layout made for that font still fits and an enlarged system font
// (display scaling) still shows as one.
inline HFONT MakeWindowTextFont()
{
    TEXTMETRICW metrics{};
    if (HDC screen = GetDC(nullptr)) {
        const HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
        GetTextMetricsW(screen, &metrics);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
    }
    const LONG height = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    const LONG weight = metrics.tmWeight > 0 ? metrics.tmWeight : FW_BOLD;
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

// "Arial", height 12, pitch and family FF_SWISS. Its character set is "any" (DEFAULT_CHARSET) and it is
// always a TrueType font, not the character set 0 (ANSI) with which it was made: that asks for a font of the
// Western code page, and where the system has no Arial of its own the font chosen for it need not hold the
// Polish and Cyrillic letters of the help box and the progress panel.
inline HFONT MakeSmallUiFont()
{
    return CreateFontW(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, 0, 0, FF_SWISS,
                       L"Arial");
}
