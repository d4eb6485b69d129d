#include "solving/dialogs/FindProblemDialog.h"

#include <iterator>
#include <regex>
#include <string>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/Tags.h"
#include "resources/ResourceIds.h"
#include "solving/tools/ProblemSearch.h"

namespace {

enum : int {
    IDC_FIND_TEXT = 710,
    IDC_FIND_CASE = 730,
    IDC_FIND_REGEX = 735,
    IDC_FIND_EDGE = 815,
    IDC_FIND_RESET = 817,
    IDC_FIND_FEN = 825,
    IDC_FIND_TAG = 835,
};
// The from and to boxes of the stipulation, then of the counts of men in TMenCount order.
constexpr int MateBoxes[2] = {744, 748};
constexpr int MenBoxes[MC_COUNT][2] = {{754, 758}, {764, 768}, {774, 778}, {773, 777}, {784, 788}, {783, 787},
                                       {794, 798}, {802, 804}, {793, 797}, {807, 809}, {812, 814}, {763, 767}};

const TProblemMap* SearchedProblems = nullptr;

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
    const TFindDialogInput in = FindCriteriaToDialogInput(LastFindCriteria);
    SetDlgItemTextW(dialog, IDC_FIND_TEXT, in.FindText.c_str());
    SetDlgItemTextW(dialog, IDC_FIND_FEN, in.FenText.c_str());
    Check(dialog, IDC_FIND_CASE, in.bCaseSensitive);
    Check(dialog, IDC_FIND_REGEX, in.bRegularExpression);
    Check(dialog, IDC_FIND_EDGE, in.bBlackKingOnEdge);
    for (int b = 0; b < 2; ++b) SetDlgItemTextW(dialog, MateBoxes[b], in.Mate[b].c_str());
    for (int i = 0; i < MC_COUNT; ++i)
        for (int b = 0; b < 2; ++b) SetDlgItemTextW(dialog, MenBoxes[i][b], in.Men[i][b].c_str());
    SendDlgItemMessageW(dialog, IDC_FIND_TAG, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& tag : GetKnownTags()) SendDlgItemMessageW(dialog, IDC_FIND_TAG, CB_ADDSTRING, 0, (LPARAM)tag.c_str());
    SetDlgItemTextW(dialog, IDC_FIND_TAG, in.Tag.c_str());
}

TFindDialogInput ReadDialog(HWND dialog)
{
    TFindDialogInput in;
    in.FindText = ControlText(dialog, IDC_FIND_TEXT, 254);
    in.FenText = ControlText(dialog, IDC_FIND_FEN, 254);
    in.bCaseSensitive = IsOn(dialog, IDC_FIND_CASE);
    in.bRegularExpression = IsOn(dialog, IDC_FIND_REGEX);
    in.bBlackKingOnEdge = IsOn(dialog, IDC_FIND_EDGE);
    for (int b = 0; b < 2; ++b) in.Mate[b] = ControlText(dialog, MateBoxes[b], 62);
    for (int i = 0; i < MC_COUNT; ++i)
        for (int b = 0; b < 2; ++b) in.Men[i][b] = ControlText(dialog, MenBoxes[i][b], 62);
    in.Tag = ControlText(dialog, IDC_FIND_TAG, 127);
    return in;
}

void OnOk(HWND dialog)
{
    TFindCriteria criteria = LastFindCriteria;
    std::wstring refusal;
    if (!ReadFindDialogInput(ReadDialog(dialog), criteria, refusal)) {
        MessageBoxW(dialog, refusal.c_str(), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
        return;
    }
    LastFindCriteria = criteria;
    try {
        SearchProblems(*SearchedProblems, criteria, false, FindState, nullptr, "SearchProblems.log");
    } catch (const std::regex_error& error) {
        FindState.Clear();
        FindState.ErrorText = SelectLanguageText(L"Niepoprawne wyra\u017cenie regularne.\n\nSzczeg\u00f3\u0142y b\u0142\u0119du:\n",
                                                 L"Illegal regular expression.\n\nError details:\n",
                                                 L"Illegal regular expression.\n\nError details:\n") +
                              AnsiToWide(error.what());
    } catch (...) {
        FindState.Clear();
        FindState.ErrorText = SelectLanguageText(L"Wyst\u0105pi\u0142 b\u0142\u0105d podczas wyszukiwania", L"An error occurred during search",
                                                 L"An error occurred during search");
    }
    EndDialog(dialog, 1);
}

}  // namespace

INT_PTR OpenFindProblemDialog(HWND owner, const TProblemMap& problems)
{
    SearchedProblems = &problems;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FIND_PROBLEM), owner, FindProblemDlgProc, 0);
}

INT_PTR CALLBACK FindProblemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: FillDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case IDC_FIND_RESET:
            LastFindCriteria = TFindCriteria{};
            FillDialog(dialog);
            return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
    }
}
