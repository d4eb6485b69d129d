// The progress panel's hovered thread line: which line a mouse point picks, the position recorded for it,
// what becomes of it when the lines change under it, and the state of its context menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "bench/SolveCommands.h"
#include "problems/ProblemContext.h"
#include "solving/progress/HoveredThreadLine.h"
#include "solving/progress/StatusText.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressHover.h"
#include "tests/support/TestBoards.h"

namespace {

constexpr u16 kNone = 0xFFFF;
// The panel as the window places it, and where a painter put the moves of the first lines (panel-relative).
const TPanelBox kPanel{55, 470, 610, 502};
const TPanelBox kMoveRects[] = {{0, 0, 40, 12}, {45, 0, 80, 12}, {0, 14, 40, 26}, {45, 14, 80, 26}, {85, 14, 120, 26}, {125, 14, 160, 26}};

// A thread's line of two plies below its root: Ra1-a7 Kg8-f8 (reported from the node below them).
struct TReportingThread {
    TFenProblem Fen;
    TChessboard AfterWhite{};
    TChessboard AfterBlack{};
    // The board the thread hands to the progress hook: the node searching Kg1-g2, whose line ends above it.
    TChessboard Reported{};

    TReportingThread()
    {
        std::string error;
        EXPECT_TRUE(Fen.SetUp("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 3, error)) << error;
        TChessboard& root = *Fen.Problem().StartBoard;
        AfterWhite = root;
        AfterWhite.Parent = &root;
        TMove white{Sq("a1"), Sq("a7"), 0, 0};
        EXPECT_TRUE(AfterWhite.MakeWhiteMoveForGUI(&white));
        AfterBlack = AfterWhite;
        AfterBlack.Parent = &AfterWhite;
        TMove black{Sq("g8"), Sq("f8"), 0, 0};
        EXPECT_EQ(AfterBlack.MakeBlackMoveForGUI(&black), 1);
        Reported = AfterBlack;
        Reported.Parent = &AfterBlack;
        TMove next{Sq("g1"), Sq("g2"), 0, 0};
        EXPECT_TRUE(Reported.MakeWhiteMoveForGUI(&next));
    }
};

class ProgressHoverTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetShownProblemQuery([](int& id) {
            id = 1;
            return true;
        });
        BeginProblemProgress(1);
        SetStatusText(L"");
        TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
        ProgressDisplay.PanelRect = kPanel;
        ProgressDisplay.LastUpdateTick = 0;
        // Only a paint places the pass text: one of an earlier test may have left its place, which a status
        // text does not empty.
        ProgressDisplay.PassTextRect = TPanelBox{};
    }
    void TearDown() override
    {
        SetStatusText(L"");
        SetShownProblemQuery(nullptr);
    }
    // What the painter does after a report: every line gets the rectangle it was drawn in.
    static void PaintLines()
    {
        TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
        std::vector<TProgressMoveLine>& lines = ProgressDisplay.MoveLines;
        for (size_t i = 0; i < lines.size() && i < std::size(kMoveRects); ++i) lines[i].HoverRect = kMoveRects[i];
    }
    void Report(const TChessboard& board)
    {
        m_Now += 1000;
        UpdateProgressDisplay(&board, 0, m_Now);
        PaintLines();
    }
    // A client point inside the given panel-relative rectangle.
    static std::pair<i32, i32> PointIn(const TPanelBox& box) { return {kPanel.Left + box.Left + 3, kPanel.Top + box.Top + 3}; }
    static u16 Hovered() { return ProgressDisplay.HoveredThreadLine; }

    u64 m_Now = 10000;
};

TEST_F(ProgressHoverTest, APointPicksTheLineWhoseMoveWasDrawnUnderIt)
{
    TReportingThread thread;
    Report(thread.Reported);
    struct TCase {
        i32 x, y;
        bool bOnPanel;
        u16 line;
    } cases[] = {
        {kPanel.Left + 3, kPanel.Top + 3, true, 0},
        {kPanel.Left, kPanel.Top, true, 0},  // both edges of a rectangle belong to it
        {kPanel.Left + 40, kPanel.Top + 12, true, 0},
        {kPanel.Left + 45, kPanel.Top + 12, true, 1},
        {kPanel.Left + 80, kPanel.Top, true, 1},
        {kPanel.Left + 42, kPanel.Top + 5, true, kNone},   // the gap between two moves
        {kPanel.Left + 81, kPanel.Top + 5, true, kNone},   // right of the last move
        {kPanel.Left + 3, kPanel.Top + 20, true, kNone},   // below: a row the two lines do not reach
        {kPanel.Right, kPanel.Bottom, true, kNone},
        {kPanel.Left - 1, kPanel.Top + 3, false, kNone},  // left of the panel
        {kPanel.Left + 3, kPanel.Top - 1, false, kNone},  // on the board above it
        {kPanel.Left + 3, kPanel.Bottom + 1, false, kNone},
        {kPanel.Right + 1, kPanel.Top + 3, false, kNone},
    };
    for (const TCase& c : cases) {
        bool bChanged = false;
        EXPECT_EQ(HitTestProgressPanel(c.x, c.y, bChanged), c.bOnPanel) << c.x << "," << c.y;
        EXPECT_EQ(Hovered(), c.line) << c.x << "," << c.y;
    }
}

TEST_F(ProgressHoverTest, TheHoveredLineCarriesThePositionAfterItsMove)
{
    TReportingThread thread;
    Report(thread.Reported);
    const TChessboard* after[] = {&thread.AfterWhite, &thread.AfterBlack};
    for (u16 index = 0; index < 2; ++index) {
        const auto [x, y] = PointIn(kMoveRects[index]);
        bool bChanged = false;
        ASSERT_TRUE(HitTestProgressPanel(x, y, bChanged));
        EXPECT_TRUE(bChanged);
        EXPECT_EQ(ProgressDisplay.HoveredLinePly, index + 1);
        EXPECT_EQ(ProgressDisplay.HoveredLineDepth, ProgressDisplay.MoveLines[index].PlyIndex);
        EXPECT_EQ(ProgressDisplay.HoveredLineThread, ProgressDisplay.MoveLines[index].Context);
        uint16_t line = 0;
        uint8_t squares[64] = {};
        ASSERT_TRUE(GetHoveredThreadPosition(line, squares));
        EXPECT_EQ(line, index);
        EXPECT_TRUE(std::equal(squares, squares + 64, after[index]->Fields));
        // Resting on the same move changes nothing, so the window is not repainted for every mouse move.
        HitTestProgressPanel(x + 1, y, bChanged);
        EXPECT_FALSE(bChanged);
    }
    EXPECT_EQ(GetHoveredLinePlacement(), "5k2/R7/8/8/8/8/8/6K1");
    bool bChanged = false;
    HitTestProgressPanel(kPanel.Left - 5, kPanel.Top, bChanged);
    EXPECT_TRUE(bChanged);
    uint16_t line = 0;
    uint8_t squares[64] = {};
    EXPECT_FALSE(GetHoveredThreadPosition(line, squares));
    EXPECT_EQ(GetHoveredLinePlacement(), "");
    EXPECT_FALSE(IsThreadLineHovered());
}

TEST_F(ProgressHoverTest, AHoveredLineFollowsTheLinesThatReplaceIt)
{
    TReportingThread thread;
    Report(thread.Reported);
    bool bChanged = false;
    auto [x, y] = PointIn(kMoveRects[1]);
    ASSERT_TRUE(HitTestProgressPanel(x, y, bChanged));
    ASSERT_EQ(Hovered(), 1);
    // The thread goes on with another defence: the hovered line shows its position now.
    TChessboard otherBlack = thread.AfterWhite;
    otherBlack.Parent = &thread.AfterWhite;
    TMove black{Sq("g8"), Sq("h8"), 0, 0};
    ASSERT_EQ(otherBlack.MakeBlackMoveForGUI(&black), 1);
    TChessboard otherNode = otherBlack;
    otherNode.Parent = &otherBlack;
    TMove next{Sq("g1"), Sq("g2"), 0, 0};
    ASSERT_TRUE(otherNode.MakeWhiteMoveForGUI(&next));
    Report(otherNode);
    EXPECT_EQ(Hovered(), 1);
    EXPECT_EQ(GetHoveredLinePlacement(), "7k/R7/8/8/8/8/8/6K1");
    // A shorter line has no second move: the hover ends instead of pointing past the list.
    Report(thread.AfterBlack);
    EXPECT_EQ(Hovered(), kNone);
    EXPECT_FALSE(IsThreadLineHovered());
    // A new status text empties the lines and with them the hover.
    Report(thread.Reported);
    std::tie(x, y) = PointIn(kMoveRects[0]);
    ASSERT_TRUE(HitTestProgressPanel(x, y, bChanged));
    ASSERT_TRUE(IsThreadLineHovered());
    SetStatusText(L"Solved");
    EXPECT_FALSE(IsThreadLineHovered());
    EXPECT_EQ(GetHoveredLinePlacement(), "");
}

// A refresh after the lines changed carries only the new position of the hovered place: the thread, ply index
// and distance from the root stay those the mouse picked, which the manual skip commands act on.
TEST_F(ProgressHoverTest, ARefreshKeepsTheHoveredThreadAndPly)
{
    TReportingThread thread;
    Report(thread.Reported);
    bool bChanged = false;
    auto [x, y] = PointIn(kMoveRects[1]);
    ASSERT_TRUE(HitTestProgressPanel(x, y, bChanged));
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    TProgressDisplay& d = ProgressDisplay;
    const u16 thread0 = d.HoveredLineThread, depth0 = d.HoveredLineDepth, ply0 = d.HoveredLinePly;
    TProgressMoveLine& line = d.MoveLines[1];
    line.Context = (u16)(thread0 + 3);
    line.PlyIndex = (u16)(depth0 + 2);
    line.PliesFromRoot = (u16)(ply0 + 2);
    line.Squares[0] = (u8)(line.Squares[0] ^ 0x40);
    EXPECT_TRUE(RefreshHoveredThreadLine());
    EXPECT_EQ(d.HoveredThreadLine, 1);
    EXPECT_EQ(d.HoveredThreadBoard, line.Squares);
    EXPECT_EQ(d.HoveredLineThread, thread0);
    EXPECT_EQ(d.HoveredLineDepth, depth0);
    EXPECT_EQ(d.HoveredLinePly, ply0);
    // Nothing new at the hovered place: nothing to repaint.
    EXPECT_FALSE(RefreshHoveredThreadLine());
}

TEST_F(ProgressHoverTest, ThePanelOfAnUnpaintedWindowHoversNothing)
{
    TReportingThread thread;
    Report(thread.Reported);
    {
        TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
        ProgressDisplay.PanelRect = TPanelBox{};
    }
    bool bChanged = false;
    EXPECT_FALSE(HitTestProgressPanel(0, 0, bChanged));
    EXPECT_FALSE(IsThreadLineHovered());
}

// The lines of a deeper search: line i is the (i + 1)-th ply from the root.
void SetLinesOfSixPlies()
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    ProgressDisplay.MoveLines.assign(6, TProgressMoveLine{});
    for (u16 i = 0; i < 6; ++i) {
        ProgressDisplay.MoveLines[i].PliesFromRoot = (u16)(i + 1);
        ProgressDisplay.MoveLines[i].HoverRect = kMoveRects[i];
    }
}

TEST_F(ProgressHoverTest, TheMenuMayReorderOnlyPliesThatNeitherStartNorAreHandedOut)
{
    SetLinesOfSixPlies();
    struct TCase {
        bool bManual;
        u32 levels;
        u16 ply;
        bool bReorderable;
    } cases[] = {
        {false, 0, 2, false}, {false, 0, 4, false},  // manual control off
        {true, 0, 1, false},                         // the key move itself
        {true, 0, 2, true},   {true, 0, 3, true}, {true, 0, 6, true},
        {true, 1, 1, false},  {true, 1, 2, true}, {true, 1, 3, false}, {true, 1, 4, true}, {true, 1, 5, true},
        {true, 2, 3, false},  {true, 2, 5, false}, {true, 2, 6, true},
    };
    for (const TCase& c : cases) {
        const auto [x, y] = PointIn(kMoveRects[c.ply - 1]);
        bool bReorderable = !c.bReorderable, bChanged = false;
        EXPECT_TRUE(FindThreadLineForMenu(x, y, c.bManual, c.levels, bReorderable, bChanged));
        EXPECT_EQ(bReorderable, c.bReorderable) << c.bManual << " levels " << c.levels << " ply " << c.ply;
    }
    // Between the moves there is no line and no menu; the other rules of the click apply.
    bool bReorderable = true, bChanged = false;
    EXPECT_FALSE(FindThreadLineForMenu(kPanel.Left + 42, kPanel.Top + 5, true, 0, bReorderable, bChanged));
    EXPECT_FALSE(bReorderable);
    EXPECT_FALSE(FindThreadLineForMenu(kPanel.Left - 2, kPanel.Top + 5, true, 0, bReorderable, bChanged));
}

}  // namespace
