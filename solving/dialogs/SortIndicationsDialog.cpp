/*
 * Shows a problem's sort indications as one line of text and, on OK, parses the edited line back
 * into the same problem. The board travels to the dialog procedure through a global, which both
 * filling and accepting read.
 */
#include "solving/dialogs/SortIndicationsDialog.h"

#include <string>

#include "core/Chessboard.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "resources/ResourceIds.h"
#include "solving/dialogs/SolvingDialogsLogic.h"

TChessboard* SortIndicationsDialogBoard = nullptr;

namespace {

constexpr int kMaxTextLength = 1022;

// Null without a board or when the board has no problem; both callers check for it.
TProblemContext* EditedProblem() { return SortIndicationsDialogBoard ? SortIndicationsDialogBoard->Problem : nullptr; }

void FillDialog(HWND dialog)
{
    const TProblemContext* problem = EditedProblem();
    const std::wstring text = problem ? AnsiToWide(WriteSortIndications(problem->SortIndications)) : L"";
    SetDlgItemTextW(dialog, IDC_SORT_TEXT, text.c_str());
}

void AcceptDialog(HWND dialog)
{
    TProblemContext* problem = EditedProblem();
    if (!problem) {
        // With no problem to edit, OK ends like Cancel, with 2.
        EndDialog(dialog, 2);
        return;
    }
    wchar_t buffer[kMaxTextLength + 1] = {};
    GetDlgItemTextW(dialog, IDC_SORT_TEXT, buffer, kMaxTextLength + 1);
    std::string error;
    // The problem's own map is passed, so an accepted text takes effect at once; a refused one
    // shows the parser's message and leaves the dialog open.
    if (ApplySortIndicationsText(problem->SortIndications, WideToAnsi(buffer), error)) {
        EndDialog(dialog, 1);
        return;
    }
    MessageBoxW(dialog, AnsiToWide(error).c_str(), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

INT_PTR OpenSortIndicationsDialog(HWND owner, TChessboard* board)
{
    // Must be set before the dialog is created, because WM_INITDIALOG arrives inside
    // DialogBoxParamW and FillDialog already reads it.
    SortIndicationsDialogBoard = board;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SORT_INDICATIONS), owner, SortIndicationsDlgProc, 0);
}

INT_PTR CALLBACK SortIndicationsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: FillDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: AcceptDialog(dialog); break;
        case IDCANCEL: EndDialog(dialog, 2); break;
        default: break;
        }
        return TRUE;
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
    }
}
