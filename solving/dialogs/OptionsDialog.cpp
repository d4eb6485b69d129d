/*
 * Runs the modal options window and leaves the checking of values to the logic functions it calls.
 * Opening it stores the caller's handles and callback, then the dialog procedure sets the texts,
 * fills the controls from the settings and creates the tooltips. OK and Save read the controls
 * into one TOptionsDialogInput, hand it over for validation, show the notices that come back and
 * close the window only when the input was applied. The handles, the callback and the tooltip
 * slots are shared file state, so one dialog can be open at a time.
 */
#include "solving/dialogs/OptionsDialog.h"

#include "platform/System.h"

#include <commctrl.h>

#include <iterator>
#include <string>

#include "platform/LanguageTexts.h"
#include "platform/Options.h"
#include "resources/ResourceIds.h"
#include "solving/dialogs/OptionsDialogLogic.h"
#include "solving/control/SolvingControl.h"

namespace {

// What the window hands over when it opens the dialog.
HINSTANCE AppInstance = nullptr;
HWND MainWindow = nullptr;
// May be null, so it is tested before the call.
void (*OnMenuTextsChanged)() = nullptr;

int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)
{
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

constexpr UINT WM_OPT_CREATE_TOOLTIPS = WM_USER + 1;
constexpr UINT WM_OPT_RECREATE_EDIT_TOOLTIPS = WM_USER + 3;
// The edit boxes whose tooltips are built anew when the box loses the focus or when a tooltip of
// the dialog has popped.
constexpr int kEditBoxes[] = {IDC_OPT_THREADS, IDC_OPT_LEVELS, IDC_OPT_SCHEDULER,
                              IDC_OPT_TEMPREG, IDC_OPT_PRECALC, IDC_OPT_LICHESS};

// Ties one control to its tooltip window. The text is kept as a pointer, so it has to outlive the
// slot; the texts come from a constant table of literals. A null window means that the control has
// no tooltip at the moment.
struct TToolTipSlot {
    int controlId = 0;
    const wchar_t* text = nullptr;
    HWND window = nullptr;
};
// One slot per control id, not per text. The tooltip table names 22 nonzero ids, so the array is
// exactly full: an id added there needs a larger array here, or CreateAllToolTips drops it
// silently.
TToolTipSlot ToolTipSlots[22];

struct TControlText {
    int controlId;
    TOptText text;
};
// Labels that are shown as they stand. The label of the online tablebase levels is missing here
// because its text has a placeholder, which SetTexts fills with the host name.
constexpr TControlText ControlTexts[] = {
    {IDC_OPT_THREADS_LABEL, TOptText::ThreadsLabel},
    {IDC_OPT_QUICK_LABEL, TOptText::QuickModeLabel},
    {IDC_OPT_QUICK_YES, TOptText::QuickModeYes},
    {IDC_OPT_QUICK_NO, TOptText::QuickModeNo},
    {IDC_OPT_TEMPREG_LABEL, TOptText::TempRegRatioLabel},
    {IDC_OPT_SCHEDULER_LABEL, TOptText::SchedulerLevelsLabel},
    {IDC_OPT_CUSTOM_LABEL, TOptText::CustomSchedulerLabel},
    {IDC_OPT_SORT_LABEL, TOptText::MainVariantSortLabel},
    {IDC_OPT_SORT, TOptText::MainVariantSortCheck},
    {IDC_OPT_OBSERVER_LABEL, TOptText::ObserverLevelsLabel},
    {IDC_OPT_PRECALC_LABEL, TOptText::PrecalcRatioLabel},
    {IDC_OPT_CLEAR_LABEL, TOptText::ClearRegisterLabel},
    {IDC_OPT_PROMPT_LABEL, TOptText::PromptHeuristicsLabel},
    {IDC_OPT_MAINVAR_LABEL, TOptText::ShowMainVariantLabel},
    {IDC_OPT_TRAY_LABEL, TOptText::MinimizeToTrayLabel},
    {IDC_OPT_TRAY_NO, TOptText::No},
    {IDC_OPT_TRAY_YES, TOptText::Yes},
    {IDC_OPT_TRAY_CTRL, TOptText::OnlyWithCtrl},
    {IDC_OPT_LOG_LABEL, TOptText::LogMovesLabel},
    {IDC_OPT_WARN_LABEL, TOptText::WarnSecondInstanceLabel},
    {IDC_OPT_WARN_NO, TOptText::No},
    {IDC_OPT_WARN_YES, TOptText::Yes},
    {IDC_OPT_WARN_STATUS, TOptText::OnlyInfoInStatusBar},
    {IDC_OPT_MANUAL_LABEL, TOptText::ManualControlLabel},
    {IDC_OPT_MANUAL_NO, TOptText::No},
    {IDC_OPT_MANUAL_YES, TOptText::YesNotRecommended},
    {IDC_OPT_SAVE, TOptText::SaveSettings},
    {IDOK, TOptText::Ok},
    {IDCANCEL, TOptText::Cancel},
};

// Returns at most 254 characters, since the count given to GetDlgItemTextW includes the
// terminating null. The zeroed buffer makes a failed call give an empty text.
std::wstring GetControlText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 255);
    return text;
}

void SetNumber(HWND dialog, int id, long long value) { SetDlgItemTextW(dialog, id, std::to_wstring(value).c_str()); }
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool bChecked) { CheckDlgButton(dialog, id, bChecked ? BST_CHECKED : BST_UNCHECKED); }

void SetTexts(HWND dialog)
{
    SetWindowTextW(dialog, TrOpt(TOptText::Caption));
    for (const TControlText& control : ControlTexts) SetDlgItemTextW(dialog, control.controlId, TrOpt(control.text));
    SetDlgItemTextW(dialog, IDC_OPT_LICHESS_LABEL,
                    FillPlaceholders(TrOpt(TOptText::LichessLevelsLabel), {GetTablebaseServiceHostText()}).c_str());
}

void FillControls(HWND dialog)
{
    const TOptionsDialogInput input = ReadOptionsIntoDialogInput();
    SetDlgItemTextW(dialog, IDC_OPT_THREADS, input.threadsPerLevel.c_str());
    SetDlgItemTextW(dialog, IDC_OPT_LEVELS, input.multithreadingLevels.c_str());
    SetDlgItemTextW(dialog, IDC_OPT_SCHEDULER, input.schedulerLevels.c_str());
    // For display: ReadControls does not read this control back, so an apply leaves the observer
    // levels alone.
    SetNumber(dialog, IDC_OPT_OBSERVER, EngineSettings.ObserverLevels);
    SetDlgItemTextW(dialog, IDC_OPT_PRECALC, input.precalcRatio.c_str());
    SetDlgItemTextW(dialog, IDC_OPT_TEMPREG, input.tempRegRatio.c_str());
    SetDlgItemTextW(dialog, IDC_OPT_LICHESS, input.lichessLevels.c_str());
    // The -1 asks for the quota in force instead of one worked out from a ratio. Both quota texts
    // are written after the edit boxes because setting a single-line edit box sends EN_CHANGE, and
    // UpdateQuotaText would then overwrite them with a computed preview.
    SetDlgItemTextW(dialog, IDC_OPT_PRECALC_QUOTA, FormatPrecalcQuotaText(-1).c_str());
    SetDlgItemTextW(dialog, IDC_OPT_TEMPREG_QUOTA, FormatTempRegQuotaText(-1).c_str());

    Check(dialog, input.bQuickMode ? IDC_OPT_QUICK_YES : IDC_OPT_QUICK_NO, true);
    Check(dialog, IDC_OPT_PROMPT, input.bPromptHeuristics);
    Check(dialog, IDC_OPT_CLEAR, input.bClearRegisterOnStartSolving);
    Check(dialog, IDC_OPT_CUSTOM, input.bCustomScheduler);
    Check(dialog, IDC_OPT_MAINVAR, input.bShowMainVariant);
    Check(dialog, IDC_OPT_SORT, input.bUseMainVariantAsSortIndications);
    Check(dialog, IDC_OPT_LOG, input.bLogMoves);
    // Indexed by the stored value: 0 no, 1 yes, 2 with Ctrl. ReadOptionsIntoDialogInput limits the
    // value to 2, which keeps the index inside the array.
    static constexpr int TrayButtons[] = {IDC_OPT_TRAY_NO, IDC_OPT_TRAY_YES, IDC_OPT_TRAY_CTRL};
    Check(dialog, TrayButtons[input.minimizeToTray], true);
    // Here 1 is the status bar note and 2 is yes, unlike the tray buttons above. ReadControls has
    // to use the same numbering.
    static constexpr int WarnButtons[] = {IDC_OPT_WARN_NO, IDC_OPT_WARN_STATUS, IDC_OPT_WARN_YES};
    Check(dialog, WarnButtons[input.warnAboutSecondInstance], true);
    Check(dialog, input.bEnableManualEngineControl ? IDC_OPT_MANUAL_YES : IDC_OPT_MANUAL_NO, true);
}

// Copies the raw control states without judging them; the settings stay untouched until
// ApplyOptionsDialogInput gets the result.
TOptionsDialogInput ReadControls(HWND dialog)
{
    TOptionsDialogInput input;
    input.threadsPerLevel = GetControlText(dialog, IDC_OPT_THREADS);
    input.multithreadingLevels = GetControlText(dialog, IDC_OPT_LEVELS);
    input.tempRegRatio = GetControlText(dialog, IDC_OPT_TEMPREG);
    input.schedulerLevels = GetControlText(dialog, IDC_OPT_SCHEDULER);
    input.precalcRatio = GetControlText(dialog, IDC_OPT_PRECALC);
    input.lichessLevels = GetControlText(dialog, IDC_OPT_LICHESS);
    input.bQuickMode = IsChecked(dialog, IDC_OPT_QUICK_YES);
    input.bCustomScheduler = IsChecked(dialog, IDC_OPT_CUSTOM);
    input.bUseMainVariantAsSortIndications = IsChecked(dialog, IDC_OPT_SORT);
    input.bClearRegisterOnStartSolving = IsChecked(dialog, IDC_OPT_CLEAR);
    input.bPromptHeuristics = IsChecked(dialog, IDC_OPT_PROMPT);
    input.bShowMainVariant = IsChecked(dialog, IDC_OPT_MAINVAR);
    // The last button is the fallback: with neither No nor Yes checked the value is 2. For the
    // second-instance choice below, the fallback is the middle value 1.
    input.minimizeToTray = IsChecked(dialog, IDC_OPT_TRAY_NO) ? 0 : IsChecked(dialog, IDC_OPT_TRAY_YES) ? 1 : 2;
    input.bLogMoves = IsChecked(dialog, IDC_OPT_LOG);
    input.warnAboutSecondInstance = IsChecked(dialog, IDC_OPT_WARN_NO) ? 0 : IsChecked(dialog, IDC_OPT_WARN_YES) ? 2 : 1;
    input.bEnableManualEngineControl = IsChecked(dialog, IDC_OPT_MANUAL_YES);
    return input;
}

// Replaces the slot's tooltip. The old window goes first, so a rebuild never leaves two tooltips
// on one control, and a failure on the way leaves the slot empty.
void CreateToolTipInSlot(HWND dialog, TToolTipSlot& slot)
{
    if (slot.window) DestroyWindow(slot.window);
    slot.window = nullptr;
    const HWND control = GetDlgItem(dialog, slot.controlId);
    if (!control) return;
    slot.window = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, AppInstance, nullptr);
    if (!slot.window) return;
    TOOLINFOW info{};
    // The size without the structure's last, reserved member. Common controls older than version 6
    // refuse the tool when the full size is given.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_IDISHWND makes uId a window handle instead of a number. TTF_SUBCLASS lets the tooltip
    // watch the control's mouse messages itself, so the dialog need not relay them.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = dialog;
    info.uId = (UINT_PTR)control;
    info.lpszText = const_cast<wchar_t*>(slot.text);
    SendMessageW(slot.window, TTM_ADDTOOLW, 0, (LPARAM)&info);
    // Setting a maximum width, in pixels, is also what makes a tooltip break long text into lines.
    SendMessageW(slot.window, TTM_SETMAXTIPWIDTH, 0, 750);
    // Milliseconds. The delay travels as a signed 16-bit number, so 32767 is the limit and 32000
    // stays just below it.
    SendMessageW(slot.window, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32000);
}

// Spreads each text over the controls it names: {982, 983, 984} takes three slots with the same
// text, {921, 922, 0} takes two, as a 0 is padding.
void CreateAllToolTips(HWND dialog)
{
    size_t slot = 0;
    for (const TOptionsToolTip& tip : GetOptionsToolTips())
        for (int id : tip.controlIds)
            if (id && slot < std::size(ToolTipSlots)) {
                ToolTipSlots[slot] = TToolTipSlot{id, tip.text, nullptr};
                CreateToolTipInSlot(dialog, ToolTipSlots[slot++]);
            }
}

void RecreateToolTipOf(HWND dialog, int controlId)
{
    for (TToolTipSlot& slot : ToolTipSlots)
        if (slot.controlId == controlId) CreateToolTipInSlot(dialog, slot);
}

void DestroyAllToolTips()
{
    for (TToolTipSlot& slot : ToolTipSlots) {
        if (slot.window) DestroyWindow(slot.window);
        slot.window = nullptr;
    }
}

// Refusals and remarks both appear as information; only the Warning kind gets the warning caption
// and icon.
void ShowNotice(HWND dialog, const TOptionsNotice& notice)
{
    const bool bWarning = notice.kind == TNoticeKind::Warning;
    ShowMessage(dialog, notice.text, Tr(bWarning ? TMsg::CaptionWarning : TMsg::CaptionInformation),
                MB_OK | (bWarning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

// Validates and applies the dialog; false keeps it open.
bool ApplyOptionsDialog(HWND dialog, bool& bThreadSettingsChanged)
{
    const TOptionsApplyResult result = ApplyOptionsDialogInput(ReadControls(dialog));
    // Shown whether or not the input was applied; on a refusal the reason is the last notice.
    for (const TOptionsNotice& notice : result.notices) ShowNotice(dialog, notice);
    bThreadSettingsChanged = result.bThreadSettingsChanged;
    if (!result.bApplied) return false;
    if (result.bManualEngineControlChanged) {
        if (OnMenuTextsChanged) OnMenuTextsChanged();
    }
    // Has to follow the apply, which has stored the new quota by then.
    if (result.bTempRegQuotaChanged) RecomputeOpenProblemRegisterCapacities();
    return true;
}

// An edit box as a non-negative decimal number: false when it is empty or holds anything but digits.
bool ReadDialogNumber(HWND dialog, int id, uint64_t& value) { return ReadDialogNumberText(WideToAnsi(GetControlText(dialog, id)), value); }

void UpdateQuotaText(HWND dialog, int editId)
{
    uint64_t ratio = 0;
    // Text that is not a number, such as a box emptied while typing, leaves the last quota text
    // standing.
    if (!ReadDialogNumber(dialog, editId, ratio)) return;
    // The quota is ratio x physical memory in 64 bits: a typed ratio of many digits would overflow the product
    // and show a wrapped-around size. Up to a million percent the product stays exact for any machine's
    // memory below 16 TiB; beyond it the text shows the million's.
    const long long shown = ratio > 1000000 ? 1000000 : (long long)ratio;
    if (editId == IDC_OPT_PRECALC) SetDlgItemTextW(dialog, IDC_OPT_PRECALC_QUOTA, FormatPrecalcQuotaText(shown).c_str());
    else SetDlgItemTextW(dialog, IDC_OPT_TEMPREG_QUOTA, FormatTempRegQuotaText(shown).c_str());
}

bool IsEditBox(int id)
{
    for (int edit : kEditBoxes)
        if (edit == id) return true;
    return false;
}

void OnDialogCommand(HWND dialog, int id, int notification)
{
    bool bThreadSettingsChanged = false;
    switch (id) {
    case IDOK:
        if (!ApplyOptionsDialog(dialog, bThreadSettingsChanged)) return;
        EndDialog(dialog, 1);
        InvalidateRect(MainWindow, nullptr, FALSE);
        return;
    case IDC_OPT_SAVE:
        if (!ApplyOptionsDialog(dialog, bThreadSettingsChanged)) return;
        // Both buttons apply the thread settings for this run, but the saved options leave them
        // out, so the user is told before the save.
        if (bThreadSettingsChanged)
            ShowMessage(dialog, TrOpt(TOptText::ThreadSettingsNotSaved), Tr(TMsg::CaptionInformation),
                        MB_OK | MB_ICONINFORMATION);
        SaveOptions();
        EndDialog(dialog, 1);
        InvalidateRect(MainWindow, nullptr, FALSE);
        return;
    // Nothing was written while the dialog was open, so leaving it needs no undoing.
    case IDCANCEL: EndDialog(dialog, 2); return;
    default: break;
    }
    if (notification == EN_CHANGE && (id == IDC_OPT_PRECALC || id == IDC_OPT_TEMPREG)) UpdateQuotaText(dialog, id);
    if (notification == EN_KILLFOCUS && IsEditBox(id)) RecreateToolTipOf(dialog, id);
}

}  // namespace

void OpenOptionsDialog(HINSTANCE instance, HWND owner, void (*onMenuTextsChanged)())
{
    // Stored before the dialog is created, because WM_INITDIALOG arrives inside DialogBoxParamW
    // and the tooltips need the instance. The call returns only when the dialog has ended, and its
    // result is not used.
    AppInstance = instance;
    MainWindow = owner;
    OnMenuTextsChanged = onMenuTextsChanged;
    DialogBoxParamW(AppInstance, MAKEINTRESOURCEW(IDD_OPTIONS), MainWindow, OptionsDlgProc, 0);
}

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetTexts(dialog);
        FillControls(dialog);
        SendMessageW(dialog, WM_OPT_CREATE_TOOLTIPS, 0, 0);
        return TRUE;
    case WM_OPT_CREATE_TOOLTIPS: CreateAllToolTips(dialog); return TRUE;
    case WM_OPT_RECREATE_EDIT_TOOLTIPS:
        for (int id : kEditBoxes) RecreateToolTipOf(dialog, id);
        return TRUE;
    case WM_NOTIFY:
        // Posted, not sent: the rebuild destroys tooltip windows, and the one reporting its pop is
        // still inside this notification.
        if (reinterpret_cast<NMHDR*>(lParam)->code == TTN_POP) PostMessageW(dialog, WM_OPT_RECREATE_EDIT_TOOLTIPS, 0, 0);
        return FALSE;
    case WM_COMMAND: OnDialogCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    // Clears the slots too, so no handle of this dialog is left in them for the next opening.
    case WM_DESTROY: DestroyAllToolTips(); return FALSE;
    default: return FALSE;
    }
}
