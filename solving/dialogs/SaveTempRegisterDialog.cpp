/*
 * Runs a modal dialog that asks for a size in MB and a compression flag, and hands both to the
 * caller through two globals. The dialog procedure fills the controls when the window is created
 * and, on OK, reads them back, writing the globals only after the size has been accepted. Cancel
 * and closing the window leave the globals as they were, so they are meaningful only after a
 * result of 1.
 */
#include "solving/dialogs/SaveTempRegisterDialog.h"

#include <string>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "resources/ResourceIds.h"
#include "solving/dialogs/SolvingDialogsLogic.h"

uint32_t SaveTmpRegMaxFileSizeMB = 32;
bool SaveTmpRegCompress = false;

namespace {

// Counted without the terminating null, hence the + 1 on the buffer; GetDlgItemTextW cuts longer
// text to fit.
constexpr int kMaxTextLength = 1022;

void FillDialog(HWND dialog)
{
    SetWindowTextW(dialog, SelectLanguageText(L"Zapis rejestru tymczasowego do pliku", L"Save temporary register data to disk",
                                              L"\u0417\u0430\u043f\u0438\u0441 \u0442\u0438\u043c\u0447\u0430\u0441\u043e\u0432\u043e\u0433\u043e \u0440\u0435\u0454\u0441\u0442\u0440\u0443 \u0443 \u0444\u0430\u0439\u043b"));
    SetDlgItemTextW(dialog, IDC_SAVE_SIZE_LABEL,
                    SelectLanguageText(L"Maksymalny rozmiar pliku:", L"Excpected max.file size:",
                                       L"\u041e\u0447\u0456\u043a\u0443\u0432\u0430\u043d\u0438\u0439 \u043c\u0430\u043a\u0441. \u0440\u043e\u0437\u043c\u0456\u0440 \u0444\u0430\u0439\u043b\u0443:"));
    SetDlgItemTextW(dialog, IDC_SAVE_COMPRESS,
                    SelectLanguageText(L"Kompresja danych", L"Compress data", L"\u0421\u0442\u0438\u0441\u043d\u0435\u043d\u043d\u044f \u0434\u0430\u043d\u0438\u0445"));
    SetDlgItemTextW(dialog, IDCANCEL, SelectLanguageText(L"&Anuluj", L"&Cancel", L"&\u0421\u043a\u0430\u0441\u0443\u0432\u0430\u0442\u0438"));
    // Every opening starts from the same proposal, whatever was chosen the last time.
    SetDlgItemTextW(dialog, IDC_SAVE_SIZE, L"32");
    CheckDlgButton(dialog, IDC_SAVE_COMPRESS, BST_UNCHECKED);
}

void AcceptDialog(HWND dialog)
{
    // Kept in a local until the size has passed, so a refused size changes neither global.
    const bool bCompress = IsDlgButtonChecked(dialog, IDC_SAVE_COMPRESS) == BST_CHECKED;
    wchar_t buffer[kMaxTextLength + 1] = {};
    GetDlgItemTextW(dialog, IDC_SAVE_SIZE, buffer, kMaxTextLength + 1);
    uint32_t sizeMB = 0;
    // Only the leading number counts: "64 MB" gives 64 and "12.5" gives 12, while "0", "-5" and an
    // empty field are refused.
    if (!ParseRegisterSaveSize(TrimBlanks(WideToAnsi(buffer)), sizeMB)) {
        MessageBoxW(dialog,
                    SelectLanguageText(L"Niepoprawna warto\u015b\u0107", L"Invalid value",
                                       L"\u041d\u0435\u043f\u0440\u0430\u0432\u0438\u043b\u044c\u043d\u0435 \u0437\u043d\u0430\u0447\u0435\u043d\u043d\u044f"),
                    Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
        // Returning without EndDialog keeps the window open with the typed text, so the user can
        // correct it.
        return;
    }
    SaveTmpRegMaxFileSizeMB = sizeMB;
    SaveTmpRegCompress = bCompress;
    EndDialog(dialog, 1);
}

}  // namespace

INT_PTR OpenSaveTempRegisterDialog(HWND owner)
{
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SAVE_TEMP_REGISTER), owner, SaveTempRegisterDlgProc, 0);
    // DialogBoxParamW returns 0 or -1 when the dialog can't be created; both become 2, so the
    // caller sees a failure as a cancel.
    return result == 1 ? 1 : 2;
}

INT_PTR CALLBACK SaveTempRegisterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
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
