// Every label of the options, heuristics, sort-indications and register-save dialogs holds its whole text in
// each of the three languages. The program starts once per language (LanguageId in options.ini), each dialog
// is opened through its command, and every static text, check box, radio button, push button and group box
// is measured with the control's font against its client area: one line against the width (a check box or
// radio button also needs its box), a label taller than one line by word-wrapped height. A failure names the
// dialog, the control and the language.
// Usage: DialogLabelsGuiDriver <Karvenlode.exe>
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

// Mate in three: the heuristics dialog is asked for before its search.
const char* const kProblemFile = "UTF-8\n\n\n1 #3\n{\n\tDescription: Mate in three\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n";

// The font the dialog's template names, for a control whose font cannot be read from this process (a GDI
// handle of another process). An empty face stands for the system font.
struct TTemplateFont {
    const wchar_t* face;
    int points;
};

std::wstring ClassOf(HWND control)
{
    wchar_t name[64] = {};
    GetClassNameW(control, name, 63);
    return name;
}

// The text as shown: a single & is the mnemonic's mark, && is one &.
std::wstring ShownText(const std::wstring& text)
{
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

struct TMeasureContext {
    const char* dialogName;
    int language;
    TTemplateFont font;
    int controls = 0;
};

HFONT TemplateFont(HDC dc, const TTemplateFont& font)
{
    if (!font.face[0]) return (HFONT)GetStockObject(SYSTEM_FONT);
    return CreateFontW(-MulDiv(font.points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, font.face);
}

void MeasureControl(HWND control, TMeasureContext& context)
{
    const std::wstring cls = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const bool bStatic = lstrcmpiW(cls.c_str(), L"Static") == 0;
    const bool bButton = lstrcmpiW(cls.c_str(), L"Button") == 0;
    if (!bStatic && !bButton) return;
    if (bStatic && (style & SS_TYPEMASK) > SS_RIGHT && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP) return;
    wchar_t raw[1024] = {};
    SendMessageTimeoutW(control, WM_GETTEXT, 1023, (LPARAM)raw, SMTO_ABORTIFHUNG, 5000, nullptr);
    const bool bNoPrefix = bStatic && (style & SS_NOPREFIX);
    const std::wstring text = bNoPrefix ? std::wstring(raw) : ShownText(raw);
    if (text.empty()) return;
    RECT client{};
    GetClientRect(control, &client);
    const HDC dc = GetDC(nullptr);
    DWORD_PTR fontResult = 0;
    SendMessageTimeoutW(control, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &fontResult);
    HFONT font = (HFONT)fontResult;
    LOGFONTW probe{};
    HFONT made = nullptr;
    if (!font) font = (HFONT)GetStockObject(SYSTEM_FONT);
    else if (GetObjectW(font, sizeof probe, &probe) == 0) font = made = TemplateFont(dc, context.font);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const UINT type = (UINT)(style & BS_TYPEMASK);
    bool bFits = true;
    long needed = size.cx, room = width;
    const char* kind = "label";
    if (bStatic && 2 * height >= 3 * metrics.tmHeight && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP) {
        RECT wrapped{0, 0, width, 0};
        DrawTextW(dc, text.c_str(), (int)text.size(), &wrapped, DT_CALCRECT | DT_WORDBREAK | (bNoPrefix ? DT_NOPREFIX : 0));
        needed = wrapped.bottom;
        room = height;
        kind = "multi-line label (height)";
    } else if (bButton && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
                           type == BS_3STATE || type == BS_AUTO3STATE)) {
        needed = size.cx + GetSystemMetrics(SM_CXMENUCHECK) + 4;
        kind = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ? "radio button" : "check box";
    } else if (bButton && type == BS_GROUPBOX) {
        needed = size.cx + 16;
        kind = "group box";
    } else if (bButton) {
        needed = size.cx + 6;
        kind = "button";
    }
    bFits = needed <= room;
    SelectObject(dc, old);
    if (made) DeleteObject(made);
    ReleaseDC(nullptr, dc);
    ++context.controls;
    if (bFits) return;
    char what[1400];
    std::snprintf(what, sizeof what, "%s, language %d: %s %d \"%ls\" needs %ld pixels, has %ld", context.dialogName,
                  context.language, kind, GetDlgCtrlID(control), text.c_str(), needed, room);
    Check(false, what);
}

BOOL CALLBACK MeasureChild(HWND control, LPARAM parameter)
{
    MeasureControl(control, *reinterpret_cast<TMeasureContext*>(parameter));
    return TRUE;
}

void MeasureDialog(HWND dialog, const char* name, int language, TTemplateFont font)
{
    TMeasureContext context{name, language, font};
    EnumChildWindows(dialog, MeasureChild, (LPARAM)&context);
    std::printf("      %s, language %d: %d labels measured\n", name, language, context.controls);
    Check(context.controls > 0, "the dialog's labels are measured");
}

// Opens a dialog through its command, measures it and closes it with Cancel.
void CheckDialog(TProgramRun& run, WORD command, const char* name, int language, TTemplateFont font, DWORD timeoutMs)
{
    PostMessageW(run.Window(), WM_COMMAND, command, 0);
    const HWND dialog = WaitForOwnedDialog(run.ProcessId(), run.Window(), timeoutMs);
    char what[160];
    std::snprintf(what, sizeof what, "%s opens in language %d", name, language);
    Check(dialog != nullptr, what);
    if (!dialog) return;
    WaitForWindowIdle(dialog);
    MeasureDialog(dialog, name, language, font);
    AnswerDialog(dialog, IDCANCEL);
    WaitForPostedMessages(run.Window());
    // Cancel in the heuristics dialog stops its solve; the stop's report, if any, is answered.
    WaitUntil([&] { return FindOwnedDialog(run.ProcessId(), run.Window()) == nullptr; }, 3000);
    if (const HWND box = FindOwnedDialog(run.ProcessId(), run.Window())) AnswerDialog(box, IDOK);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: DialogLabelsGuiDriver <Karvenlode.exe>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    for (int language : {0, 1, 2}) {
        const std::wstring folder = MakeProgramFolder(L"labels");
        WriteFileText(folder + L"\\options.ini", "[chess]\r\nLanguageId=" + std::to_string(language) +
                                                 "\r\nWarnAboutSecondInstanceOfProgram=0\r\n" + PointTablebaseAtLoopback(9));
        const std::wstring problems = folder + L"\\labels.cp";
        WriteFileText(problems, kProblemFile);
        TProgramRun run(program, folder, problems);
        if (!run.Window()) continue;
        WaitForPostedMessages(run.Window());
        CheckDialog(run, CMD_OPTIONS, "options dialog", language, {L"MS Shell Dlg", 8}, 10000);
        CheckDialog(run, CMD_SORT_INDICATIONS, "sort-indications dialog", language, {L"", 0}, 10000);
        CheckDialog(run, CMD_SAVE_TEMP_REGISTER, "register-save dialog", language, {L"", 0}, 10000);
        CheckDialog(run, CMD_HEURISTICS_SOLVE, "heuristics dialog", language, {L"MS Sans Serif", 8}, 60000);
        PostMessageW(run.Window(), WM_CLOSE, 0, 0);
        // A question at the close, or the report of the cancelled solve arriving late, is answered until the
        // program has ended: the question about saving (Yes, No, Cancel) with No, the one about a solve still
        // winding down on a loaded machine (Yes, No) with Yes, a report with OK.
        const bool bEnded = WaitUntil([&] {
            if (const HWND box = FindOwnedDialog(run.ProcessId(), run.Window())) {
                std::printf("      box at close: %ls\n", MessageBoxText(box).c_str());
                AnswerDialog(box, GetDlgItem(box, IDCANCEL) && GetDlgItem(box, IDNO) ? IDNO : GetDlgItem(box, IDYES) ? IDYES : IDOK);
            }
            return run.WaitForEnd(200);
        }, 60000);
        Check(bEnded, "the program ends");
        for (const wchar_t* name : {L"\\labels.cp", L"\\Wendmoor.log", L"\\options.ini", L"\\myChessProblems.cp"})
            DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::printf(Failures ? "FAILED: %d check(s)\n" : "all dialog label checks passed\n", Failures);
    return Failures ? 1 : 0;
}
