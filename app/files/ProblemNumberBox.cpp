/*
 * Runs a combo box laid over the drawn problem number, from its creation to the jump to another
 * problem. Opening it settles unsaved changes first, then creates the window and fills it with the
 * open file's problems. Enter and a list selection both turn the item's text back into an id and
 * hand it to NavigateToProblem. The shared handle ProblemComboBox doubles as the open flag, so it
 * is null whenever no box exists.
 */
#include "app/files/ProblemNumberBox.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/TextUtils.h"
#include "app/state/OpenProblemFile.h"
#include "app/state/ShellState.h"
#include "app/program/CommandIds.h"
#include "app/state/ProblemDisplay.h"
#include "app/files/ProblemNavigation.h"
#include "app/files/UnsavedChanges.h"
#include "app/variants/TagCombo.h"
#include "app/variants/VariantWindow.h"
#include "app/state/WindowUtils.h"
#include "solving/control/SolvingControl.h"

namespace {

// Reading stops at the first non-digit, so "12. #3 Mate" gives 12; text without a leading number
// gives 0.
int32_t LeadingNumber(const std::wstring& text) { return (int32_t)std::atol(WideToAnsi(text).c_str()); }

}  // namespace

void CloseProblemNumberBox()
{
    if (!ProblemComboBox) return;
    const HWND box = ProblemComboBox;
    // Cleared before WM_CLOSE is sent, so code run during the destruction already finds the box
    // closed and a nested call returns at once.
    ProblemComboBox = nullptr;
    // The box goes with its WM_CLOSE (a child control closed is destroyed).
    SendMessageW(box, WM_CLOSE, 0, 0);
    // Showing a board skips the tablebase cache steps while the box is open; showing it again now
    // makes up for them.
    SetDisplayedChessboard(DisplayedChessboard, false, false);
}

void ShowProblemComboBox(bool bList)
{
    // While the problem is solved its changes can be saved, not discarded: a discard rewrites the position
    // under the running solve (or frees a new problem it uses).
    if (AskToSaveChanges(IsCurrentProblemBeingSolved()) != 0 || ProblemComboBox || TheOpenFile.Problems.empty()) return;
    // With 120 as the highest id: (3 + 2) * 10 = 50 pixels. The non-empty check above is what
    // makes rbegin() valid.
    const int width = ((int)std::to_string(TheOpenFile.Problems.rbegin()->first).size() + 2) * 10 + (bList ? 250 : 0);
    int left = ProblemNumberRect.left, right = 0, top = ProblemNumberRect.top + 2, height = 0;
    if (!bList) {
        right = ProblemNumberRect.right - ProblemNumberRect.left >= width ? ProblemNumberRect.right : left + width;
        // A combo box's creation height includes its dropped list, hence the extra 150.
        height = ProblemNumberRect.bottom - top + 150;
    } else {
        left = 400;
        right = 634;
        top = ProblemNumberRect.top + 27;
        height = ProblemNumberRect.bottom - top + 300;
    }
    ProblemComboBox = CreateWindowExW(0, L"ComboBox", L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | CBS_DROPDOWN | CBS_AUTOHSCROLL |
                                          CBS_HASSTRINGS,
                                      left, top, right - left, height, MainWindow,
                                      (HMENU)(UINT_PTR)CTL_PROBLEM_NUMBER_BOX, AppInstance, nullptr);
    if (!ProblemComboBox) return;
    SendMessageW(ProblemComboBox, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    FillProblemComboBox(bList);
    ShowWindow(ProblemComboBox, SW_SHOW);
}

void FillProblemComboBox(bool bWithDescriptions)
{
    if (!ProblemComboBox) return;
    int selected = 0, index = 0;
    for (const auto& [id, problem] : TheOpenFile.Problems) {
        std::wstring item = std::to_wstring(id);
        // Plies become moves rounded up: 5 plies show as "#3".
        if (bWithDescriptions && problem)
            item += L". #" + std::to_wstring((problem->Plies + 1) / 2) + L" " + problem->Description.substr(0, 1000);
        SendMessageW(ProblemComboBox, CB_ADDSTRING, 0, (LPARAM)item.c_str());
        // Without CBS_SORT the items keep the map's order, so this count equals the item's index.
        if (problem.get() == CurrentProblem) selected = index;
        ++index;
    }
    SendMessageW(ProblemComboBox, CB_SETCURSEL, selected, 0);
    SetFocus(ProblemComboBox);
}

void GoToTypedProblemNumber()
{
    if (!ProblemComboBox) return;
    wchar_t text[31] = {};
    GetWindowTextW(ProblemComboBox, text, 31);
    const int32_t number = LeadingNumber(text);
    if (!TheOpenFile.Problems.count(number)) return;
    // Navigation runs while the box is still open, which keeps the question about stopping a solve
    // away. An absolute move closes none of these boxes itself, so they are closed afterwards.
    NavigateToProblem(number, true, true, true);
    CloseProblemNumberBox();
    CloseTagNameBox();
    CloseVariantNameCombo();
}

void GoToSelectedProblem(WPARAM wParam, HWND box)
{
    const LRESULT selection = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (selection == CB_ERR) return;
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, selection, 0);
    std::wstring text;
    if (length >= 0 && length < 1024) {
        wchar_t item[1024] = {};
        SendMessageW(box, CB_GETLBTEXT, selection, (LPARAM)item);
        text = item;
    } else {
        try {
            text.assign(length > 0 ? (size_t)length + 1 : 1, L'\0');
            SendMessageW(box, CB_GETLBTEXT, selection, (LPARAM)text.data());
            text.resize(1023);
        } catch (const std::bad_alloc&) {
            // No memory for a long item's text: the text "1" stands in for it (problem 1, when the file holds
            // one), rather than the selection ending in an error.
            text = L"1";
        }
    }
    const int32_t number = LeadingNumber(text);
    if (!TheOpenFile.Problems.count(number)) return;
    NavigateToProblem(number, true, true, true);
    // CBN_SELCHANGE leaves the box open for further browsing. The handle is tested again because
    // navigation can pump messages that close the box.
    if (HIWORD(wParam) == CBN_SELENDOK && ProblemComboBox) CloseProblemNumberBox();
}
