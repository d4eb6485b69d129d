#include "solving/dialogs/FindProblemDialog.h"

#include <atomic>
#include <cwchar>
#include <iterator>
#include <regex>
#include <string>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/Tags.h"
#include "resources/ResourceIds.h"
#include "solving/state/SolvingRegistry.h"
#include "solving/tools/ProblemSearch.h"

namespace {

enum : int {
    IDC_FIND_TEXT = 710,
    IDC_FIND_CASE = 730,
    IDC_FIND_REGEX = 735,
    IDC_FIND_EDGE = 815,
    IDC_FIND_UNSOLVED = 816,
    IDC_FIND_RESET = 817,
    IDC_FIND_FEN = 825,
    IDC_FIND_TAG = 835,
    IDC_FIND_RELAXED = 842,
    IDC_FIND_HEURISTIC = 845,
    IDC_FIND_SAFE_MODE = 855,
};
// The from and to boxes of the stipulation, then of the counts of men in TMenCount order.
constexpr int MateBoxes[2] = {744, 748};
constexpr int MenBoxes[MC_COUNT][2] = {{754, 758}, {764, 768}, {774, 778}, {773, 777}, {784, 788}, {783, 787},
                                       {794, 798}, {802, 804}, {793, 797}, {807, 809}, {812, 814}, {763, 767}};

// The dialog's own texts in the three languages; the "from" and "to" labels of every range follow them.
struct TControlText {
    int Id;
    const wchar_t* Polish;
    const wchar_t* English;
    const wchar_t* Ukrainian;
};
constexpr TControlText ControlTexts[] = {
    {720, L"Szukaj w opisie problemu\n(lub podaj FEN/id):", L"Search in problem description\n(or provide FEN/id):",
     L"Шукати в описі задачі\n(або вкажіть FEN/id):"},
    {730, L"Uwzględniaj wielkość liter", L"Case sensitive", L"Враховувати регістр"},
    {735, L"Wyrażenie regularne", L"Regular expression", L"Регулярний вираз"},
    {740, L"Mat w (warunek):", L"Mate in (stipulation):", L"Мат у (умова):"},
    {750, L"Liczba bierek na szachownicy:", L"Num.of pieces on board:", L"Кількість фігур і пішаків:"},
    {770, L"w tym białych/czarnych bierek:", L"including white/black pieces:", L"з них білих/чорних:"},
    {760, L"Liczba figur na szachownicy:", L"Num.of figures on board:", L"Кількість фігур на дошці:"},
    {780, L"w tym białych/czarnych figur:", L"including white/black figures:", L"з них білих/чорних фігур:"},
    {790, L"Liczba figur ciężkich:", L"Number of major figures:", L"Кількість важких фігур:"},
    {800, L"w tym białych/czarnych ciężkich:", L"incl.white/black major figures:", L"з них білих/чорних важких:"},
    {805, L"Liczba pionów:", L"Number of pawns:", L"Кількість пішаків:"},
    {810, L"W tym białych/czarnych pionów:", L"Including white/black pawns:", L"З них білих/чорних пішаків:"},
    {815, L"Tylko gdy czarny król jest na brzegu", L"Only when black king on the edge", L"Лише коли чорний король на краю"},
    {816, L"Tylko nierozwiązane problemy", L"Only unsolved problems", L"Лише нерозв'язані задачі"},
    {820, L"Szukaj według kodu FEN:", L"Search by FEN code:", L"Шукати за кодом FEN:"},
    {830, L"Szukaj według tagu:", L"Search by tag:", L"Шукати за тегом:"},
    {840, L"Szukaj według heurystyk:", L"Search by heuristics:", L"Шукати за евристиками:"},
    {842, L"Z heurystykami złagodzonymi:", L"Incl.relaxed heuristics:", L"З пом'якшеними евристиками:"},
    {855, L"Tylko z wymuszonym SafeMode", L"Only with forced SafeMode", L"Лише з примусовим SafeMode"},
    {817, L"Resetuj", L"Reset", L"Скинути"},
    {IDOK, L"&OK", L"&OK", L"&OK"},
    {IDCANCEL, L"&Stop", L"&Stop", L"&Стоп"},
};
constexpr int FromLabels[] = {742, 752, 772, 771, 762, 782, 781, 792, 801, 791, 806, 811, 761};
constexpr int ToLabels[] = {746, 756, 776, 775, 766, 786, 785, 796, 803, 795, 808, 813, 765};

const TProblemMap* SearchedProblems = nullptr;
int32_t SearchedCurrentId = 0;
// Set while a search runs inside OK; Stop clears it, and the search ends before its next problem.
std::atomic<bool> SearchInProgress{false};

std::wstring ControlText(HWND dialog, int id, int room)
{
    std::wstring text((size_t)room + 1, L'\0');
    text.resize((size_t)GetDlgItemTextW(dialog, id, text.data(), room + 1));
    return text;
}

void Check(HWND dialog, int id, bool bOn) { CheckDlgButton(dialog, id, bOn ? BST_CHECKED : BST_UNCHECKED); }
bool IsOn(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void FillDialog(HWND dialog)
{
    SetWindowTextW(dialog, SelectLanguageText(L"Szukaj", L"Find", L"\u041f\u043e\u0448\u0443\u043a"));
    for (const TControlText& text : ControlTexts)
        SetDlgItemTextW(dialog, text.Id, SelectLanguageText(text.Polish, text.English, text.Ukrainian));
    for (int id : FromLabels) SetDlgItemTextW(dialog, id, SelectLanguageText(L"od", L"from", L"від"));
    for (int id : ToLabels) SetDlgItemTextW(dialog, id, SelectLanguageText(L"do", L"to", L"до"));
    const TFindDialogInput in = FindCriteriaToDialogInput(LastFindCriteria);
    SetDlgItemTextW(dialog, IDC_FIND_TEXT, in.FindText.c_str());
    SetDlgItemTextW(dialog, IDC_FIND_FEN, in.FenText.c_str());
    Check(dialog, IDC_FIND_CASE, in.bCaseSensitive);
    Check(dialog, IDC_FIND_REGEX, in.bRegularExpression);
    Check(dialog, IDC_FIND_EDGE, in.bBlackKingOnEdge);
    Check(dialog, IDC_FIND_UNSOLVED, in.bUnsolvedOnly);
    for (int b = 0; b < 2; ++b) SetDlgItemTextW(dialog, MateBoxes[b], in.Mate[b].c_str());
    for (int i = 0; i < MC_COUNT; ++i)
        for (int b = 0; b < 2; ++b) SetDlgItemTextW(dialog, MenBoxes[i][b], in.Men[i][b].c_str());
    SendDlgItemMessageW(dialog, IDC_FIND_TAG, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& tag : GetKnownTags()) SendDlgItemMessageW(dialog, IDC_FIND_TAG, CB_ADDSTRING, 0, (LPARAM)tag.c_str());
    SetDlgItemTextW(dialog, IDC_FIND_TAG, in.Tag.c_str());
    SendDlgItemMessageW(dialog, IDC_FIND_HEURISTIC, CB_RESETCONTENT, 0, 0);
    for (const TFindHeuristicEntry& entry : FindHeuristicEntries()) {
        const LRESULT index = SendDlgItemMessageW(dialog, IDC_FIND_HEURISTIC, CB_ADDSTRING, 0, (LPARAM)entry.Text.c_str());
        if (index >= 0) SendDlgItemMessageW(dialog, IDC_FIND_HEURISTIC, CB_SETITEMDATA, (WPARAM)index, (LPARAM)entry.Data);
    }
    Check(dialog, IDC_FIND_RELAXED, false);
    Check(dialog, IDC_FIND_SAFE_MODE, in.bForcedSafeModeOnly);
    SetDlgItemTextW(dialog, 850, L"");
}

// The open find dialog, the target of the search's progress text. Cleared when the dialog is destroyed: a
// handle kept after the close names no window, and a later search writing its progress there could reach
// a window that has since taken the same handle.
HWND FindDialogWindow = nullptr;

// The messages of the dialog and its controls while a heuristic search runs, so that Stop gets through. The
// main window's messages wait for the search: its commands must not run inside it. A quit posted meanwhile
// ends the pumping and the search, and is put back for the message loops that end the program: taken here and
// dropped, it would keep the program running.
void PumpDialogMessages(HWND dialog)
{
    MSG message;
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        SearchInProgress = false;
        PostQuitMessage((int)message.wParam);
        return;
    }
    while (PeekMessageW(&message, dialog, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            SearchInProgress = false;
            PostQuitMessage((int)message.wParam);
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The progress of a search by heuristics in the dialog's label, then the dialog's pending messages, so that
// its Stop button works during the search.
void ShowSearchProgress(double fraction, u32 found)
{
    if (!FindDialogWindow) return;
    wchar_t text[96];
    std::swprintf(text, sizeof text / sizeof text[0], L"Problems found: %u...\n%0.1f%%", (unsigned)found, fraction * 100.0);
    SetDlgItemTextW(FindDialogWindow, 850, text);
    InvalidateRect(GetDlgItem(FindDialogWindow, 850), nullptr, TRUE);
    PumpDialogMessages(FindDialogWindow);
}

TFindDialogInput ReadDialog(HWND dialog)
{
    TFindDialogInput in;
    in.FindText = ControlText(dialog, IDC_FIND_TEXT, 254);
    in.FenText = ControlText(dialog, IDC_FIND_FEN, 254);
    in.bCaseSensitive = IsOn(dialog, IDC_FIND_CASE);
    in.bRegularExpression = IsOn(dialog, IDC_FIND_REGEX);
    in.bBlackKingOnEdge = IsOn(dialog, IDC_FIND_EDGE);
    in.bUnsolvedOnly = IsOn(dialog, IDC_FIND_UNSOLVED);
    for (int b = 0; b < 2; ++b) in.Mate[b] = ControlText(dialog, MateBoxes[b], 62);
    for (int i = 0; i < MC_COUNT; ++i)
        for (int b = 0; b < 2; ++b) in.Men[i][b] = ControlText(dialog, MenBoxes[i][b], 62);
    const LRESULT tag = SendDlgItemMessageW(dialog, IDC_FIND_TAG, CB_GETCURSEL, 0, 0);
    const LRESULT tagLength = tag == CB_ERR ? CB_ERR : SendDlgItemMessageW(dialog, IDC_FIND_TAG, CB_GETLBTEXTLEN, (WPARAM)tag, 0);
    if (tagLength != CB_ERR) {
        std::wstring text((size_t)tagLength + 1, L'\0');
        const LRESULT got = SendDlgItemMessageW(dialog, IDC_FIND_TAG, CB_GETLBTEXT, (WPARAM)tag, (LPARAM)text.data());
        text.resize(got == CB_ERR ? 0 : (size_t)got);
        in.Tag = text;
        in.bTagChosen = true;
    } else {
        in.Tag = ControlText(dialog, IDC_FIND_TAG, 127);
    }
    const LRESULT selected = SendDlgItemMessageW(dialog, IDC_FIND_HEURISTIC, CB_GETCURSEL, 0, 0);
    // The item data holds the entry's value as stored, unsigned (SH_ZUGZWANG's is the top bit).
    if (selected != CB_ERR) in.HeuristicEntry = (uint32_t)SendDlgItemMessageW(dialog, IDC_FIND_HEURISTIC, CB_GETITEMDATA, (WPARAM)selected, 0);
    else in.HeuristicText = ControlText(dialog, IDC_FIND_HEURISTIC, 127);
    in.bIncludeRelaxed = IsOn(dialog, IDC_FIND_RELAXED);
    in.bForcedSafeModeOnly = IsOn(dialog, IDC_FIND_SAFE_MODE);
    return in;
}

void OnOk(HWND dialog)
{
    // What OK reads is kept for the next opening, also when a later box refuses.
    TFindCriteria& criteria = LastFindCriteria;
    std::wstring refusal;
    if (!ReadFindDialogInput(ReadDialog(dialog), criteria, refusal)) {
        MessageBoxW(dialog, refusal.c_str(), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (NeedsHeuristicAnalysis(criteria)) {
        // The search runs the engine on every problem: never beside a solve, and only when the user agrees.
        if (!IsProblemsBeingSolvedEmpty()) {
            MessageBoxW(dialog,
                        SelectLanguageText(L"Trwa rozwiązywanie problemu - szukanie według heurystyk będzie dostępne po jego zakończeniu.",
                                           L"Problem solving is pending - search by heuristics is unavailable until solving is complete.",
                                           L"Триває розв'язування задачі - пошук за евристиками буде доступний після його завершення."),
                        Tr(TMsg::CaptionInformation), MB_OK);
            return;
        }
        if (MessageBoxW(dialog,
                        SelectLanguageText(L"Wybrano szukanie według heurystyk - może ono trwać długo. Czy kontynuować?",
                                           L"Search by heuristics is selected - such search may be time-consuming. Do you want to continue?",
                                           L"Вибрано пошук за евристиками - він може тривати довго. Продовжити?"),
                        Tr(TMsg::CaptionQuestion), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        // Only this search pumps the dialog's messages: OK must not start a second one inside it.
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    }
    SearchInProgress = true;
    criteria.FindText = NormaliseFindText(criteria.FindText);
    // The search works on its own copy: Reset, pressed while the search pumps the dialog's messages, must not
    // change the criteria under it.
    const TFindCriteria searched = criteria;
    TProblemSearchHooks hooks;
    hooks.CurrentId = SearchedCurrentId;
    hooks.Progress = &ShowSearchProgress;
    hooks.HeuristicsLogPath = "SearchHeuristics.log";
    try {
        SearchProblems(*SearchedProblems, searched, false, FindState, &SearchInProgress, "SearchProblems.log", &hooks);
    } catch (const std::regex_error& error) {
        FindState.Clear();
        FindState.ErrorText = SelectLanguageText(L"Niepoprawne wyra\u017cenie regularne.\n\nSzczeg\u00f3\u0142y b\u0142\u0119du:\n",
                                                 L"Illegal regular expression.\n\nError details:\n",
                                                 L"Неприпустимий регулярний вираз.\n\nПодробиці помилки:\n") +
                              AnsiToWide(error.what());
    } catch (...) {
        FindState.Clear();
        FindState.ErrorText = SelectLanguageText(L"Wyst\u0105pi\u0142 b\u0142\u0105d podczas wyszukiwania", L"An error occurred during search",
                                                 L"Під час пошуку сталася помилка");
    }
    SearchInProgress = false;
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    EndDialog(dialog, 1);
}

}  // namespace

INT_PTR OpenFindProblemDialog(HWND owner, const TProblemMap& problems, int32_t currentId)
{
    SearchedProblems = &problems;
    SearchedCurrentId = currentId;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FIND_PROBLEM), owner, FindProblemDlgProc, 0);
}

INT_PTR CALLBACK FindProblemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        FindDialogWindow = dialog;
        FillDialog(dialog);
        return TRUE;
    case WM_DESTROY: FindDialogWindow = nullptr; return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL:
            // Stop during a search ends the search (what it found stays); otherwise it closes the dialog.
            if (SearchInProgress.exchange(false)) return TRUE;
            EndDialog(dialog, 2);
            return TRUE;
        case IDC_FIND_RESET:
            LastFindCriteria = TFindCriteria{};
            FillDialog(dialog);
            return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE:
        if (!SearchInProgress.exchange(false)) EndDialog(dialog, 2);
        return TRUE;
    default: return FALSE;
    }
}
