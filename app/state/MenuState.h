// Bringing the menus and tool-tips in step with the program's state after every change, the tool-tips of the
// window's controls, the remaining-moves check box and the history of viewed problems.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/state/CommandTypes.h"

// Does nothing before the window is ready. Safe to call from any thread: other threads hand it to the GUI
// thread.
void UpdateMenusAndTooltips();

// The command table, whose items the refresh enables and greys by their availability rules. It lives with the
// commands above (app/commands/CommandTable.cpp), which install it before main; while none is installed the
// refresh leaves every table item as it is.
using TCommandTableQuery = std::span<const TCommand> (*)();
void InstallCommandTableQuery(TCommandTableQuery query);

// Creates one tool-tip window for a rectangle of the owner.
HWND CreateToolTip(HWND owner, TOOLINFOW& info, const RECT& rect, const wchar_t* text);
void CreateRemainingMovesCheckbox();
// The message loop hands the main window's mouse messages to its tool-tips.
void RelayMouseMessageToToolTips(const MSG& message);

// The moves panel's tool-tips, given afresh by every paint: one per cell (index 2 * row + column, 0..41)
// and one per variants icon (at most 64; the count in use starts at 0 with every paint).
void SetMovesPanelCellTooltip(int index, const RECT& rect, const std::wstring& text);
void ClearMovesPanelCellTooltip(int index);
void ClearVariantBranchTooltips();
void AddVariantBranchTooltip(const RECT& rect, const std::wstring& text);

void PushViewedProblem(uint32_t problemNumber);
// Moves the history index one step back (-1) or forward (+1); false when it cannot move.
bool StepViewedProblemHistory(int step);
uint32_t GetViewedProblemAtIndex();
const std::vector<uint32_t>& GetViewedProblems();
int32_t GetViewedProblemIndex();
void ClearViewedProblems();
// Every entry of the number leaves the history; the index moves back by one for each removed at or before it.
void RemoveViewedProblem(uint32_t problemNumber);

// The control tool-tips in the order of their creation; the painting gives each its element's rectangle.
enum class TControlToolTipId : uint8_t {
    StipulationArrows,
    MoveBack,
    RedoMove,
    Save,
    HandTool,
    Threads,
    Options,
    Description,
    AddTag,
    ProgressPanel,
    ProblemNumber,
    RegisterCount,
    StartButton,
    PreviousProblem,
    NextProblem,
    RemainingMoves,  // owned by the check box itself, over its client area: the paint gives it no rectangle
    MainVariantMark,
};
void SetControlToolTipRect(TControlToolTipId id, const RECT& rect);
// The rectangle of a control in the main window as the last paint placed it (the painting's, which lies above).
using TControlRectSource = RECT (*)(TControlToolTipId id);
// The tool-tips of the controls, each for its rectangle, and both pools (WM_USER+1).
void CreateControlToolTips(TControlRectSource rectOf);
// The thread-peek icon's tool-tip: the painting creates it the first time it draws the icon (after the control
// tool-tips exist) and moves it to the icon's rectangle with every paint that draws the icon.
void PlaceThreadPeekToolTip(const RECT& rect);
// The thread-peek tool-tip goes; the next placing makes it anew.
void DropThreadPeekToolTip();

// Titles of the control tool-tips: English for 1, Ukrainian for 2, none otherwise.
void SetControlToolTipTitles(int language);
// The control tool-tips' titles (Polish empty by design), for the completeness test.
struct TToolTipTitle {
    const wchar_t* en;
    const wchar_t* uk;
};
