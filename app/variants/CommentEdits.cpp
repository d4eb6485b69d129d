/*
 * Runs two in-place edit controls, one for the problem's description and one for a variant move's
 * comment. Opening takes a snapshot, each change notification writes the typed text straight into
 * the problem, and closing compares with the snapshot to decide on a history record. The open
 * flags steer this: they are set before the first text goes in and cleared before the control is
 * destroyed, because both steps send notifications back into these handlers. The comment's move is
 * looked up afresh by variant name and index whenever it is written.
 */
#include "app/variants/CommentEdits.h"

#include <algorithm>

#include "app/paint/MainWindowPaint.h"
#include "app/state/ShellState.h"
#include "app/board/BoardCommands.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/model/MoveRedoLists.h"
#include "app/model/VariantEdits.h"
#include "app/variants/VariantWindow.h"
#include "app/program/CommandIds.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"

HWND DescriptionEdit = nullptr;
bool DescriptionEditOpen = false;
HWND CommentEdit = nullptr;
bool CommentEditOpen = false;
TVariantMove* CommentTargetMove = nullptr;

namespace {

std::wstring DescriptionBeforeEdit;
std::wstring CommentBeforeEdit;
// The whole map is copied, not just the comment: it is what closing compares with and what the
// history record receives.
TVariantMap VariantsBeforeCommentEdit;
bool CommentBracketRemoved = false;
// The edited comment by variant name and move index: the variant map may move its records meanwhile.
std::wstring CommentVariantName;
size_t CommentMoveIndex = 0;

std::wstring ReadWindowText(HWND window)
{
    // The length leaves out the terminating null, so the buffer has one more: "abc" needs 4
    // characters, 3 are read, and the resize drops the rest. Empty or failed reads give an empty
    // string.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(length > 0 ? (size_t)length + 1 : 1, L'\0');
    const int read = GetWindowTextW(window, text.data(), (int)text.size());
    text.resize(read > 0 ? (size_t)read : 0);
    return text;
}

void RepaintSaveIcon() { InvalidateRect(MainWindow, &SaveRect, FALSE); }

// Null when the problem, the variant or the move index is gone; callers then leave the problem
// unchanged.
TVariantMove* ResolveCommentTarget()
{
    if (!CurrentProblem) return nullptr;
    const auto found = CurrentProblem->Variants.find(CommentVariantName);
    if (found == CurrentProblem->Variants.end() || CommentMoveIndex >= found->second.Moves.size()) return nullptr;
    return &found->second.Moves[CommentMoveIndex];
}

// Finds where the target move lives, so that later changes of the map cannot leave a stale pointer.
bool LocateCommentTarget(const TVariantMove* target)
{
    // The target is compared by address and not dereferenced, so a pointer that matches no current
    // move is simply refused.
    if (!CurrentProblem || !target) return false;
    for (auto& [name, variant] : CurrentProblem->Variants)
        for (size_t i = 0; i < variant.Moves.size(); ++i)
            if (&variant.Moves[i] == target) {
                CommentVariantName = name;
                CommentMoveIndex = i;
                return true;
            }
    return false;
}

// For a child window the menu argument carries the control's id. The font is a stock object and
// needs no deleting.
HWND CreateLineEdit(int id, int x, int y, int width, int height)
{
    const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, x, y, width,
                                      height, MainWindow, (HMENU)(INT_PTR)id, AppInstance, nullptr);
    if (edit) SendMessageW(edit, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    return edit;
}

void CloseEditWindow(HWND& edit)
{
    const HWND window = edit;
    // Cleared first, since destroying the control moves the focus and can call back into the
    // handlers, which must no longer find the handle.
    edit = nullptr;
    if (!window) return;
    SendMessageW(window, WM_CLOSE, 0, 0);
    // Makes sure the control goes whatever it did with WM_CLOSE; for a window already destroyed
    // the call merely fails.
    DestroyWindow(window);
}

}  // namespace

void OpenDescriptionEdit()
{
    if (DescriptionEditOpen || !CurrentProblem) return;
    // The edit stays centred on the description's area: a width over 490 loses 10 pixels on each
    // side until it fits, so 600 ends at 480, and a height under 20 grows by one pixel both ways.
    RECT area = DescriptionRect;
    if (area.right <= area.left) area = RECT{120, 0, 590, 30};  // no description line painted yet
    while (area.right - area.left > 490) area.left += 10, area.right -= 10;
    while (area.bottom - area.top < 20) --area.top, ++area.bottom;
    DescriptionEdit = CreateLineEdit(CTL_DESCRIPTION_EDIT, area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (!DescriptionEdit) return;
    DescriptionBeforeEdit = CurrentProblem->Description;
    // Set before the text: the edit's change notification must find the edit open.
    DescriptionEditOpen = true;
    SetWindowTextW(DescriptionEdit, CurrentProblem->Description.c_str());
    SetFocus(DescriptionEdit);
}

void OnDescriptionEditChange()
{
    if (!DescriptionEditOpen || !DescriptionEdit || !CurrentProblem) return;
    CurrentProblem->Description = ReadWindowText(DescriptionEdit);
    RepaintSaveIcon();
}

// CurrentProblem must still be the edited problem here, as its description is compared with the
// snapshot. The focus loss caused by closing calls this again, and the cleared flag makes that
// call return at once.
void CommitDescriptionEdit()
{
    if (!DescriptionEditOpen) return;
    DescriptionEditOpen = false;
    CloseEditWindow(DescriptionEdit);
    if (CurrentProblem && CurrentProblem->Description != DescriptionBeforeEdit) {
        // The problem already holds the new text, so the old one is handed over for the record.
        RecordPositionEdit(*CurrentProblem->StartBoard, true, &DescriptionBeforeEdit, nullptr);
        UpdateMenusAndTooltips();
    }
    InvalidateMainWindow();
}

void CancelDescriptionEdit()
{
    if (!DescriptionEditOpen) return;
    // Cleared before the control closes, or its focus loss would commit the text that is being
    // cancelled.
    DescriptionEditOpen = false;
    CloseEditWindow(DescriptionEdit);
    if (CurrentProblem) CurrentProblem->Description = DescriptionBeforeEdit;
    InvalidateMainWindow();
}

void EditLastMoveComment()
{
    if (!CurrentProblem || !DisplayedChessboard || !DisplayedChessboard->Parent) return;
    const std::vector<TMove> game = CollectGameMoves(DisplayedChessboard);
    // An empty list would make size() - 1 wrap round to a huge index.
    if (game.empty()) return;
    const std::vector<TMove> redo = CurrentRedoMoves();
    TVariantMove* target = FindCommentTarget(*CurrentProblem, DisplayedChessboard, redo, game.size() - 1);
    if (!target) {
        ShowNotAVariantMoveMessage();
        return;
    }
    CommentTargetMove = target;
    OpenCommentEdit();
}

void OpenCommentEdit()
{
    if (CommentEditOpen || !CurrentProblem || !LocateCommentTarget(CommentTargetMove)) return;
    CommentEdit = CreateLineEdit(CTL_COMMENT_EDIT, 50, 470, 570, 23);
    if (!CommentEdit) return;
    // Both snapshots come before the text is set, because the change notification that follows
    // already writes to the move.
    CommentBeforeEdit = CommentTargetMove->Comment;
    VariantsBeforeCommentEdit = CurrentProblem->Variants;
    CommentBracketRemoved = false;
    CommentEditOpen = true;
    SetWindowTextW(CommentEdit, CommentBeforeEdit.c_str());
    SetFocus(CommentEdit);
}

void OnCommentEditChange()
{
    if (!CommentEditOpen || !CommentEdit) return;
    // Judged anew from the full text at each change: the edit keeps showing a typed bracket, so
    // the flag stays set until the user deletes it there.
    CommentBracketRemoved = false;
    std::wstring text = ReadWindowText(CommentEdit);
    if (TVariantMove* target = ResolveCommentTarget()) {
        CommentBracketRemoved = RemoveCommentBrackets(text);
        target->Comment = text;
    }
    RepaintSaveIcon();
}

void CloseCommentEdit(bool bCancel)
{
    if (!CommentEditOpen) return;
    CommentEditOpen = false;
    CloseEditWindow(CommentEdit);
    if (bCancel) {
        // The old comment returns through the name and index lookup, not through
        // CommentTargetMove, which may be out of date by now.
        if (TVariantMove* target = ResolveCommentTarget()) target->Comment = CommentBeforeEdit;
    } else if (CurrentProblem && !AreSameVariantMaps(CurrentProblem->Variants, VariantsBeforeCommentEdit)) {
        RecordPositionEdit(*CurrentProblem->StartBoard, true, nullptr, &VariantsBeforeCommentEdit);
        UpdateMenusAndTooltips();
    }
    CommentTargetMove = nullptr;
    InvalidateMainWindow();
    // The message comes last, with the edit closed and the flag reset, since a message box handles
    // further messages while it is open.
    if (CommentBracketRemoved) {
        CommentBracketRemoved = false;
        // This message has one wording in every language.
        ShowMessage(MainWindow, L"Komentarze nie mogą zawierać znaku ']'", Tr(TMsg::CaptionInformation),
                    MB_OK | MB_ICONINFORMATION);
    }
}

void CloseInPlaceEditorsWithoutRecord()
{
    // Marked closed before the windows go: the focus change of their destruction must find them closed.
    if (DescriptionEditOpen) {
        DescriptionEditOpen = false;
        CloseEditWindow(DescriptionEdit);
        InvalidateMainWindow();
    }
    if (CommentEditOpen) {
        CommentEditOpen = false;
        CloseEditWindow(CommentEdit);
        CommentTargetMove = nullptr;
        // Drops the bracket message too: this way of closing shows none.
        CommentBracketRemoved = false;
        InvalidateMainWindow();
    }
}

void OnDescriptionEditNotification(WORD notification)
{
    if (notification == EN_CHANGE) OnDescriptionEditChange();
    // A loss of focus commits, so clicking elsewhere keeps the text; the Escape path has to cancel
    // before the focus moves.
    if (notification == EN_KILLFOCUS) CommitDescriptionEdit();
}

void OnCommentEditNotification(WORD notification)
{
    if (notification == EN_CHANGE) OnCommentEditChange();
    if (notification == EN_KILLFOCUS) CloseCommentEdit(false);
}

void ShowNotAVariantMoveMessage()
{
    ShowMessage(MainWindow,
                SelectLanguageText(L"Komentarze można dodawać tylko do ruchów należących do wariantu",
                                   L"You can add comments only to moves that belong to a variant",
                                   L"Коментарі можна додавати лише до ходів, що належать до варіанту"),
                Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
}
