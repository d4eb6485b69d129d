#include "app/variants/TagCombo.h"

#include <set>
#include <string>

#include "app/state/OpenProblemFile.h"
#include "app/paint/MainWindowPaint.h"
#include "app/state/ShellState.h"
#include "app/board/BoardCommands.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/model/MoveRedoLists.h"
#include "app/model/VariantEdits.h"
#include "app/program/CommandIds.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/Tags.h"

HWND TagCombo = nullptr;
bool TagComboRemoves = false;

namespace {

TEditServices TagEditServices()
{
    return {[](const std::wstring& question) {
                return ShowMessage(MainWindow, question, Tr(TMsg::CaptionQuestion), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
            },
            [](const std::wstring& message) {
                ShowMessage(MainWindow, message, Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
            },
            [] {
                if (CurrentProblem) RecordPositionEdit(*CurrentProblem->StartBoard, true, nullptr, nullptr);
                UpdateMenusAndTooltips();
            }};
}

bool FillTagCombo(bool removing)
{
    TagComboRemoves = removing;
    SendMessageW(TagCombo, CB_RESETCONTENT, 0, 0);
    const std::vector<std::wstring> choices = ListTagChoices(*CurrentProblem, GetKnownTags(), removing);
    for (const std::wstring& tag : choices) SendMessageW(TagCombo, CB_ADDSTRING, 0, (LPARAM)tag.c_str());
    if (removing && choices.empty()) {
        ShowMessage(MainWindow,
                    SelectLanguageText(L"To zadanie nie ma znaczników", L"No tags are assigned to this problem",
                                       L"Ця задача не має міток"),
                    Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    SetWindowTextW(TagCombo, TagComboHint(removing).c_str());
    SendMessageW(TagCombo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    SetFocus(TagCombo);
    return true;
}

// Whether another problem of the open file still carries the tag.
bool IsTagUsedInOpenFile(const std::wstring& tag)
{
    for (const auto& [id, problem] : TheOpenFile.Problems)
        if (problem && problem->Tags.count(tag)) return true;
    return false;
}

}  // namespace

void OpenTagCombo(bool removing)
{
    if (TagCombo || !CurrentProblem) return;
    TagCombo = CreateWindowExW(0, L"COMBOBOX", L"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS,
                               // A drop-down combo box is created with the height of its open list: at the
                               // box's own 20 pixels the list would have no room and no tag could be chosen.
                               MoveBackRect.left, AddTagRect.bottom + 5, SaveRect.right - MoveBackRect.left, 200, MainWindow,
                               (HMENU)(INT_PTR)CTL_TAG_NAME_BOX, AppInstance, nullptr);
    if (!TagCombo) return;
    SendMessageW(TagCombo, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    if (!FillTagCombo(removing)) {
        const HWND combo = TagCombo;
        TagCombo = nullptr;
        DestroyWindow(combo);
        return;
    }
    ShowWindow(TagCombo, SW_SHOW);
}

// The box goes with its WM_CLOSE (a child control closed is destroyed).
void CloseTagNameBox()
{
    if (!TagCombo) return;
    const HWND combo = TagCombo;
    TagCombo = nullptr;
    SendMessageW(combo, WM_CLOSE, 0, 0);
}

void CommitTagCombo()
{
    if (!TagCombo || !CurrentProblem) return;
    wchar_t text[512] = {};
    GetWindowTextW(TagCombo, text, 512);
    const std::wstring tag = text;  // blanks are part of the tag
    const bool removing = TagComboRemoves;
    // Any text is a tag name, the box's hint too: adding it asks whether to create that tag, removing it says to
    // choose a tag from the list.
    TProblemContext* problem = CurrentProblem;
    std::set<std::wstring> known = GetKnownTags();
    bool changed = false;
    if (removing) {
        changed = RemoveEnteredTag(*problem, known, tag, IsTagUsedInOpenFile, TagEditServices());
        if (changed && !known.count(tag)) RemoveKnownTag(tag);
    } else {
        changed = AddEnteredTag(*problem, known, tag, TagEditServices());
        if (changed) AddKnownTag(tag);
    }
    // A refused removal keeps the box for another choice; everything else closes it, and the closing of a
    // commit repaints the window and refreshes the menus.
    if (changed || !removing || !TagCombo) {
        CloseTagNameBox();
        UpdateMenusAndTooltips();
    }
    InvalidateMainWindow();
}

void OnTagComboNotification(WORD notification)
{
    if (notification == CBN_KILLFOCUS || notification == CBN_SELENDCANCEL || notification == 0x200) CloseTagNameBox();
}
