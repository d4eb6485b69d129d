/*
 * Builds a real main window, lets CreateControlToolTips fill it, and then asks the system which
 * rectangles the tool-tips ended up with. TestRectOf is both the layout handed to the code under
 * test and the source of the expected values. AppInstance and MainWindow are shared globals, so
 * both are set before the tool-tips are made.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/state/MenuState.h"
#include "app/state/ShellState.h"

namespace {

// A rectangle of its own for every control, as a paint would have placed them.
RECT TestRectOf(TControlToolTipId id)
{
    // Steps of 20 with a width of 15 keep the rectangles apart: id 0 spans 10 to 25, id 1 spans 30
    // to 45. A match therefore points to one control.
    const LONG x = 10 + 20 * (LONG)id;
    return RECT{x, 30, x + 15, 45};
}

std::vector<RECT> ToolRectsOfThread()
{
    std::vector<HWND> tips;
    // Tool-tips are top-level popups, so enumerating the thread's windows finds them; returning
    // TRUE keeps the enumeration going.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        (LPARAM)&tips);
    std::vector<RECT> rects;
    for (HWND tip : tips) {
        TOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        // Only tool 0 is requested, so a tip window adds at most one rectangle.
        if (SendMessageW(tip, TTM_ENUMTOOLSW, 0, (LPARAM)&info)) rects.push_back(info.rect);
    }
    return rects;
}

// Every control's tool-tip is made over its control's rectangle, not over an empty one that waits for a paint.
TEST(ControlToolTips, AreCreatedOverTheirControlsRectangles)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    AppInstance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = AppInstance;
    windowClass.lpszClassName = L"KvControlToolTipsTest";
    RegisterClassW(&windowClass);
    MainWindow = CreateWindowExW(0, L"KvControlToolTipsTest", L"", WS_OVERLAPPED, 0, 0, 640, 557, nullptr, nullptr,
                                 AppInstance, nullptr);
    ASSERT_NE(MainWindow, nullptr);

    CreateControlToolTips(TestRectOf);
    const std::vector<RECT> rects = ToolRectsOfThread();
    for (uint8_t id = 0; id <= (uint8_t)TControlToolTipId::MainVariantMark; ++id) {
        if ((TControlToolTipId)id == TControlToolTipId::RemainingMoves) continue;
        const RECT expected = TestRectOf((TControlToolTipId)id);
        bool bFound = false;
        for (const RECT& rect : rects) bFound = bFound || EqualRect(&rect, &expected);
        EXPECT_TRUE(bFound) << "no tool-tip over the rectangle of control " << (int)id;
    }

    // The global is cleared first so that it does not keep a destroyed handle.
    const HWND window = MainWindow;
    MainWindow = nullptr;
    DestroyWindow(window);
}

}  // namespace
