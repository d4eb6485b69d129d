#include <gtest/gtest.h>

#include <thread>

#include "app/state/BusyIndicator.h"
#include "app/state/GuiThread.h"
#include "app/state/ShellState.h"

namespace {

// A hidden window of this thread stands in for the main window; the icons are copies, so that each is a handle
// of its own.
class BusyIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitGuiThread();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KvBusyIndicatorTest";
        RegisterClassW(&windowClass);
        m_Window = CreateWindowExW(0, L"KvBusyIndicatorTest", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_Window, nullptr);
        MainWindow = m_Window;
        const HICON model = LoadIconW(nullptr, IDI_APPLICATION);
        for (HICON* icon : {&ProgramIconLarge, &ProgramIconSmall, &BusyIcon, &PausedIconLarge}) *icon = CopyIcon(model);
        for (HICON& frame : BusyIconFrames) frame = CopyIcon(model);
        ASSERT_EQ(GetBusyCount(), 0);
        ASSERT_EQ(GetPausedCount(), 0);
    }

    void TearDown() override
    {
        RunPendingGuiTasks();
        KillTimer(m_Window, kBusyTimerId);
        MainWindow = nullptr;
        DestroyWindow(m_Window);
    }

    HICON Large() const { return (HICON)SendMessageW(m_Window, WM_GETICON, ICON_BIG, 0); }
    HICON Small() const { return (HICON)SendMessageW(m_Window, WM_GETICON, ICON_SMALL, 0); }

    HWND m_Window = nullptr;
};

// On the GUI thread every change shows at once, without a message being served.
TEST_F(BusyIndicatorTest, OnTheGuiThreadTheIconsChangeAtOnce)
{
    const struct {
        int8_t mode;
        int busy, paused;
        HICON large, small;  // small null: not checked (the animation's timer sets it)
    } steps[] = {
        {1, 1, 0, BusyIcon, nullptr},
        {1, 2, 0, BusyIcon, nullptr},
        {0, 1, 0, BusyIcon, nullptr},
        {-1, 0, 1, PausedIconLarge, PausedIconSmall()},
        {2, 1, 0, BusyIcon, nullptr},
        {0, 0, 0, ProgramIconLarge, ProgramIconSmall},
    };
    for (const auto& step : steps) {
        SetBusyIndicator(step.mode);
        EXPECT_EQ(GetBusyCount(), step.busy) << (int)step.mode;
        EXPECT_EQ(GetPausedCount(), step.paused) << (int)step.mode;
        EXPECT_EQ(Large(), step.large) << (int)step.mode;
        if (step.small) EXPECT_EQ(Small(), step.small) << (int)step.mode;
    }
}

// Another thread's change reaches the window through the GUI thread's tasks. A change posted before one the
// GUI thread made at once does not undo it when it is served later: the icons follow the counts.
TEST_F(BusyIndicatorTest, ChangesOfOtherThreadsArePostedAndNeverUndoALaterOne)
{
    std::thread([] { SetBusyIndicator(1); }).join();
    EXPECT_EQ(GetBusyCount(), 1);
    EXPECT_NE(Large(), BusyIcon) << "not before the GUI thread serves its tasks";
    RunPendingGuiTasks();
    EXPECT_EQ(Large(), BusyIcon);

    std::thread([] { SetBusyIndicator(0); }).join();  // the end: the idle icons are posted
    SetBusyIndicator(1);                                // a start on the GUI thread, shown at once
    EXPECT_EQ(Large(), BusyIcon);
    RunPendingGuiTasks();
    EXPECT_EQ(Large(), BusyIcon) << "the earlier end, served late, leaves the animation of the running start";
    SetBusyIndicator(0);
    EXPECT_EQ(Large(), ProgramIconLarge);
    EXPECT_EQ(Small(), ProgramIconSmall);
}

}  // namespace
