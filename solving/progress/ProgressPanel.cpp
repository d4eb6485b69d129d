#include "solving/progress/ProgressPanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "search/nodes/Scheduler.h"
#include "solving/state/SolvingRegistry.h"
#include "solving/progress/StatusText.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/ProgressPanelTexts.h"
#include "solving/progress/SolvingClock.h"

namespace {

// The colour of a text drawn in the device context's own text colour: the panel's texts without a colour of
// their own (the pass text, the moves, the node count) follow the caller's context, as the clock does.
constexpr COLORREF kContextColour = CLR_INVALID;

// Items flow like words: one that does not fit starts a new row; painting ends below the panel's bottom.
class TPanelFlow {
public:
    TPanelFlow(HDC dc, const RECT& panel) : m_Dc(dc), m_Panel(panel)
    {
        SIZE size{};
        GetTextExtentPoint32W(dc, L"|ILE|", 5, &size);
        m_Line = size.cy + 1;
    }
    bool Full() const { return m_Y + m_Line > Height(); }
    int LineHeight() const { return m_Line; }
    void MoveTo(int x, int y) { m_X = x, m_Y = y; }
    void Skip(int width) { m_X += width; }
    // False when the item no longer fits into the panel. `drawn` receives where the text went, relative to
    // the panel; `bHighlight` draws it on yellow. kContextColour keeps the context's colour.
    bool Draw(const std::wstring& text, COLORREF colour, int gap = 0, TPanelBox* drawn = nullptr, bool bHighlight = false)
    {
        SIZE size{};
        GetTextExtentPoint32W(m_Dc, text.c_str(), (int)text.size(), &size);
        const int width = size.cx + (m_X > 0 ? gap : 0);
        if (m_X + width > Width()) m_X = 0, m_Y += m_Line + 1;
        if (Full()) return false;
        const int x = m_X + (m_X > 0 ? gap : 0);
        const COLORREF old = colour == kContextColour ? kContextColour : SetTextColor(m_Dc, colour);
        const int oldMode = bHighlight ? SetBkMode(m_Dc, OPAQUE) : 0;
        const COLORREF oldBack = bHighlight ? SetBkColor(m_Dc, RGB(255, 255, 0)) : 0;
        TextOutW(m_Dc, m_Panel.left + x, m_Panel.top + m_Y, text.c_str(), (int)text.size());
        if (bHighlight) SetBkColor(m_Dc, oldBack), SetBkMode(m_Dc, oldMode);
        if (old != kContextColour) SetTextColor(m_Dc, old);
        if (drawn) *drawn = TPanelBox{x, m_Y, x + size.cx - 1, m_Y + size.cy - 1};
        m_X += width;
        return true;
    }

    // An item of the move lines, whose rows advance by their own height `row` (at least 12, grown to every item's
    // height + 1 as the items are measured): false when its height no longer fits below the pen.
    bool DrawLineItem(const std::wstring& text, int& row, TPanelBox* drawn, bool bHighlight)
    {
        SIZE size{};
        GetTextExtentPoint32W(m_Dc, text.c_str(), (int)text.size(), &size);
        row = std::max<int>(row, size.cy + 1);
        for (;;) {
            const int gap = m_X > 0 ? 5 : 0;
            const int width = size.cx + gap;
            const int height = m_Y > 0 ? size.cy + 1 : size.cy;
            if (height > Height() - m_Y) return false;
            // An item wider than the whole panel never fits: the rows advance until the height test above
            // ends the painting, rather than drawing the item past the panel's right edge.
            if (width > Width() - m_X) {
                m_X = 0, m_Y += row;
                continue;
            }
            const int oldMode = bHighlight ? SetBkMode(m_Dc, OPAQUE) : 0;
            const COLORREF oldBack = bHighlight ? SetBkColor(m_Dc, RGB(255, 255, 0)) : 0;
            TextOutW(m_Dc, m_Panel.left + m_X + gap, m_Panel.top + m_Y, text.c_str(), (int)text.size());
            if (bHighlight) SetBkColor(m_Dc, oldBack), SetBkMode(m_Dc, oldMode);
            if (drawn) *drawn = TPanelBox{m_X + gap, m_Y, m_X + gap + size.cx - 1, m_Y + size.cy - 1};
            m_X += width;
            return true;
        }
    }

private:
    int Width() const { return m_Panel.right - m_Panel.left + 1; }
    int Height() const { return m_Panel.bottom - m_Panel.top + 1; }
    HDC m_Dc;
    RECT m_Panel;
    int m_Line = 12;
    int m_X = 0, m_Y = 0;
};

// Into the whole rectangle, wrapped at words.
void DrawWrapped(HDC dc, const RECT& panel, const std::wstring& text)
{
    RECT area = panel;
    DrawTextW(dc, text.c_str(), (int)text.size(), &area, DT_WORDBREAK | DT_NOPREFIX);
}

// The threads at work, shown while the problem's search has scheduler levels and no analysis runs on it.
std::string ThreadsTextOf(const TChessboard& board)
{
    const TProblemContext* problem = board.Problem;
    if (!problem || problem->SchedulerLevels == 0 || problem->DefenceAnalysisActive || problem->ContinuationAnalysisActive) return "";
    int kept = 0;
    if (problem->IsStartBoardMultithreaded() && problem->StartBoard)
        kept = (int)static_cast<const TMultithreadedRootBoard*>(problem->StartBoard)->SavedThreadCount;
    return FormatThreadsText(problem->Threads, problem->FinishedThreads, problem->MultithreadingLevels, kept, (int)LiveSchedulerWorkers());
}

// The special heuristics in force, by name, each in the colour of its part in the pass. False when the panel
// is full.
bool PaintHeuristicNames(TPanelFlow& flow, const TChessboard& board)
{
    const u32 heur = ProgressDisplay.ShownHeur;
    bool bPreliminary = false, bCustom = false;
    u8 verify = 1;
    if (board.PlyStack) {
        const TSearchStateData& data = board.PlyStack->SearchState.Data;
        bPreliminary = data.PreliminaryPass != 0;
        bCustom = data.CustomThreatLevel != 0;
        verify = data.VerifyHeuristics;
    }
    flow.Skip(5);
    for (u32 bit = 1; bit != 0; bit <<= 1) {
        if (!(heur & bit)) continue;
        const std::string shown = HeuristicListEntry(bit, board);
        const u32 colour = HeuristicNameColour(bit, heur, bPreliminary, bCustom, verify);
        if (!flow.Draw(AnsiToWide(shown), (COLORREF)colour)) return false;
        flow.Skip(5);
    }
    return true;
}

// The moves of the hovered line's node right of the board, from the copy its thread took: 20 to a column,
// the searched ones grey, the stretch under search orange or green; a thread's first moves by the solve
// driver's records instead (decided dark red, in work green, next in turn black, the others grey). The box's place is filled white also when
// the line has no list, so that no list of a line hovered before stays there.
void PaintThreadMovesBox(HDC dc, int x, int y, const TProgressMoveLine& line)
{
    RECT area{x - 15, y, x + 170, y + 333};
    FillRect(dc, &area, (HBRUSH)GetStockObject(WHITE_BRUSH));
    if (line.PlyMoves.empty()) return;
    // The box's colours are its own; the panel's texts after it are drawn in the context's colour again.
    const COLORREF before = GetTextColor(dc);
    const std::vector<u32> colours = MovesBoxColours(line);
    int j = 0;
    for (size_t k = 0; k < colours.size(); ++k) {
        std::string text;
        if (colours[k] == kMovesBoxSkipped || !FormatMovesBoxMove(line.PlyMoves[k], text)) continue;
        RECT cell{x + 50 * (j / 20), y + 15 * (j % 20), x + 50 * (j / 20) + 50, y + 15 * (j % 20) + 15};
        SetTextColor(dc, colours[k]);
        const std::wstring wide = AnsiToWide(text);
        DrawTextW(dc, wide.c_str(), (int)wide.size(), &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        ++j;
    }
    SetTextColor(dc, before);
}

void PaintProgressFigures(HDC dc, const RECT& panel, const TChessboard& board, int boxX, int boxY)
{
    // Every line keeps the rectangle in which a paint last drew it (zero until then; a new line list starts
    // with zeros).
    TPanelFlow flow(dc, panel);
    const std::wstring solutions = ProgressDisplay.ShownSolutionsText.empty() ? L"" : ProgressDisplay.ShownSolutionsText + L"... ";
    if (!solutions.empty()) {
        // Measured as it is drawn, wrapped into the panel: a text of one line is followed on its row, a longer
        // one from below its last line (so that nothing is drawn over its wrapped lines).
        RECT wrapped{0, 0, panel.right - panel.left, 0};
        DrawTextW(dc, solutions.c_str(), (int)solutions.size(), &wrapped, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
        const int lineHeight = flow.LineHeight();
        DrawWrapped(dc, panel, solutions);
        if ((wrapped.bottom + 1 + lineHeight / 2) / lineHeight <= 1) flow.MoveTo(wrapped.right, 0);
        else flow.MoveTo(0, wrapped.bottom);
        if (flow.Full()) return;
    }
    const bool bSafeNote = board.Problem && board.Problem->SafeMode && EngineSettings.QuickMode;
    const std::string pass = FormatPassText(ProgressDisplay.ShownPass, ProgressDisplay.ShownRelaxation, bSafeNote);
    ProgressDisplay.PassTextRect = TPanelBox{};
    if (!flow.Draw(AnsiToWide(pass), kContextColour, 0, &ProgressDisplay.PassTextRect, ProgressDisplay.bPassTextHovered != 0)) return;
    if (!flow.Draw(AnsiToWide(FormatMemoryAndThreadsText(ProgressDisplay.ShownTempRegElements, ReadGlobalRegisterMemory(), ThreadsTextOf(board))),
                   RGB(128, 128, 128)))
        return;
    if (ProgressDisplay.bPassTextHovered && !PaintHeuristicNames(flow, board)) return;
    std::vector<TProgressMoveLine>& lines = ProgressDisplay.MoveLines;
    int row = 12;
    for (size_t i = 0; i < lines.size(); ++i) {
        TPanelBox label{};
        if (i % 2 == 0) {
            const int number = ProgressDisplay.bShowPlyIndex ? lines[i].PlyIndex : ProgressLineMoveNumber(lines[i].PliesFromRoot);
            if (!flow.DrawLineItem(std::to_wstring(number) + L".", row, &label, false)) return;
        }
        TPanelBox& move = lines[i].HoverRect;
        const bool bHovered = i == ProgressDisplay.HoveredThreadLine;
        if (!flow.DrawLineItem(AnsiToWide(lines[i].Text), row, &move, bHovered)) return;
        // The number on the same row belongs to the move, so that pointing at it points at the move.
        if (label.Right > label.Left && label.Top == move.Top) move.Left = label.Left;
        // The box of the hovered ply's moves goes with its move, also when the lines after it overflow.
        if (bHovered) PaintThreadMovesBox(dc, boxX, boxY, lines[i]);
    }
    // The percentage and the node count say nothing of a best-defence analysis: they are not shown while one runs.
    if (BlackDefenceAnalysesRunning.load() != 0) return;
    wchar_t percent[32];
    std::swprintf(percent, 32, L"%0.1f%%", (double)ProgressDisplay.ShownPercent);
    if (!flow.Draw(percent, RGB(0, 128, 0), 5)) return;
    flow.Draw(std::to_wstring(ProgressDisplay.ShownNodes), kContextColour, 5);
}

}  // namespace

void PaintProgressPanel(HDC dc, const RECT& panel, const TChessboard* board, HFONT font, int boxX, int boxY)
{
    // The panel's own lock, taken after the status lock (and after the progress lock by a caller that holds it);
    // nothing that holds it waits for the progress lock, and the status lock it holds already.
    static TPlatformRecursiveLock panelLock;
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    TPlatformLockGuard<TPlatformRecursiveLock> own(panelLock);
    const HGDIOBJ oldFont = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    ProgressDisplay.PanelRect = TPanelBox{panel.left, panel.top, panel.right, panel.bottom};
    const RECT text{panel.left, panel.top, panel.right, panel.bottom};
    if (ProgressDisplay.bStatusOnly || !board) DrawWrapped(dc, text, GetStatusText());
    else PaintProgressFigures(dc, text, *board, boxX, boxY);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// The clock stands in the tool row, in the place of the move-back and redo arrows, while its problem is solved;
// its seconds keep their value after the run. `area` is the clock rectangle, both edges included: it is filled
// white, then the text box is shifted, not resized (CentreClockTextBox: both side edges move the same way by
// half the width's difference from 59, both the top and bottom by half the height's from 35, truncated toward
// zero), its top moved down 11, and the text is centred in it.
void ShowClockOfProblem(HDC dc, const RECT& area, int32_t problemId)
{
    PaintClockOfProblem(problemId, [&](uint32_t seconds) { ShowClockSeconds(dc, area, seconds); });
}

void ShowClockSeconds(HDC dc, const RECT& area, uint32_t seconds)
{
    const std::wstring text = AnsiToWide(FormatClockText(seconds));
    const RECT fill{area.left, area.top, area.right + 1, area.bottom + 1};
    FillRect(dc, &fill, (HBRUSH)GetStockObject(WHITE_BRUSH));
    RECT box = area;
    CentreClockTextBox(box.left, box.top, box.right, box.bottom);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), (int)text.size(), &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
}
