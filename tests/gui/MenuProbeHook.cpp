// Test-only hook library loaded into the program by the GUI test driver. It answers the driver's probe
// messages inside the program's GUI thread (menus cannot be read from another process), reports the
// WM_COMMAND messages that accelerators produce, records the texts the program draws with the font each is
// drawn in, and tells the driver the addresses the program hands to the shell to open.
#include <windows.h>

#include <string>

namespace {

HWND DriverWindow = nullptr;
// The driver window that hears of every address the program hands to the shell, once the probe asked for it.
HWND ShellOpenDriver = nullptr;

// Stands in for ShellExecuteW in the program: the driver is told the file or address, and nothing is started
// (no browser runs under test). The answer is that of a shell that opened it.
HINSTANCE WINAPI RecordShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR, LPCWSTR, INT)
{
    if (ShellOpenDriver && file) {
        COPYDATASTRUCT data{2, (DWORD)((lstrlenW(file) + 1) * sizeof(wchar_t)), (void*)file};
        SendMessageW(ShellOpenDriver, WM_COPYDATA, 0, (LPARAM)&data);
    }
    return (HINSTANCE)(INT_PTR)42;
}

UINT ProbeMessage(const wchar_t* name) { return RegisterWindowMessageW(name); }

void ReplyText(HWND driver, const wchar_t* text)
{
    COPYDATASTRUCT data{1, (DWORD)((lstrlenW(text) + 1) * sizeof(wchar_t)), (void*)text};
    SendMessageW(driver, WM_COPYDATA, 0, (LPARAM)&data);
}

void SetModifierKeys(WPARAM modifiers)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = (modifiers & 1) ? 0x80 : 0;
    keys[VK_SHIFT] = (modifiers & 2) ? 0x80 : 0;
    keys[VK_MENU] = (modifiers & 4) ? 0x80 : 0;
    SetKeyboardState(keys);
}

// --- The drawn texts: while recording, the program's own calls of DrawTextW, TextOutW and ExtTextOutW go
// through the recorders below (its import table points at them), which note each text with the face of the
// font selected in the device context and the number of its characters that font has no glyph for, asked
// of the very device context the text is drawn in. ---

using TDrawTextW = int(WINAPI*)(HDC, LPCWSTR, int, LPRECT, UINT);
using TTextOutW = BOOL(WINAPI*)(HDC, int, int, LPCWSTR, int);
using TExtTextOutW = BOOL(WINAPI*)(HDC, int, int, UINT, const RECT*, LPCWSTR, UINT, const INT*);

TDrawTextW RealDrawTextW = nullptr;
TTextOutW RealTextOutW = nullptr;
TExtTextOutW RealExtTextOutW = nullptr;
std::wstring DrawnTexts;
bool bRecording = false;

// One line per text: the count of characters without a glyph, a tab, the font's face, a tab, the text (line
// breaks and tabs in it shown as blanks).
void NoteText(HDC dc, const wchar_t* text, int length)
{
    if (!bRecording || !text) return;
    if (length < 0) length = lstrlenW(text);
    if (length <= 0 || DrawnTexts.size() > 200000) return;
    std::wstring shown(text, text + length);
    int missing = 0;
    std::wstring letters;
    for (wchar_t& c : shown) {
        if (c < 0x20) c = L' ';
        else letters += c;
    }
    if (!letters.empty()) {
        std::wstring indices(letters.size(), L'\0');
        if (GetGlyphIndicesW(dc, letters.c_str(), (int)letters.size(), reinterpret_cast<WORD*>(&indices[0]),
                             GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
            missing = (int)letters.size();
        else
            for (wchar_t index : indices)
                if ((WORD)index == 0xFFFF) ++missing;
    }
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    DrawnTexts += std::to_wstring(missing) + L"\t" + face + L"\t" + shown + L"\n";
}

int WINAPI RecordDrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format)
{
    if (!(format & DT_CALCRECT)) NoteText(dc, text, length);
    return RealDrawTextW(dc, text, length, rect, format);
}

BOOL WINAPI RecordTextOutW(HDC dc, int x, int y, LPCWSTR text, int length)
{
    NoteText(dc, text, length);
    return RealTextOutW(dc, x, y, text, length);
}

BOOL WINAPI RecordExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx)
{
    if (!(options & ETO_GLYPH_INDEX)) NoteText(dc, text, (int)length);
    return RealExtTextOutW(dc, x, y, options, rect, text, length, dx);
}

// Points the program's import of `name` at `replacement` (or back); the real function is kept in `real`. False
// when the program imports no function of that name.
template <class TFunction>
bool RedirectImport(const char* name, TFunction replacement, TFunction& real, bool bOn)
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return false;
    bool bFound = false;
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name; ++module) {
        if (!module->OriginalFirstThunk) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            bFound = true;
            DWORD oldProtection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &oldProtection);
            if (bOn) {
                if (!real) real = reinterpret_cast<TFunction>(slots->u1.Function);
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            } else if (real) {
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(real);
            }
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, oldProtection, &oldProtection);
        }
    }
    return bFound;
}

void SetTextRecording(bool bOn)
{
    RedirectImport("DrawTextW", &RecordDrawTextW, RealDrawTextW, bOn);
    RedirectImport("TextOutW", &RecordTextOutW, RealTextOutW, bOn);
    RedirectImport("ExtTextOutW", &RecordExtTextOutW, RealExtTextOutW, bOn);
    bRecording = bOn;
}

using TShellExecuteW = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
TShellExecuteW RealShellExecuteW = nullptr;

// Points the program's import of ShellExecuteW at RecordShellExecuteW; false when the program imports none.
bool RedirectShellExecute()
{
    return RedirectImport("ShellExecuteW", &RecordShellExecuteW, RealShellExecuteW, true);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK KvGetMessageProbe(int code, WPARAM removal, LPARAM lParam)
{
    if (code >= 0 && removal == PM_REMOVE) {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        static const UINT menuText = ProbeMessage(L"KvProbeMenuText");
        static const UINT setKeys = ProbeMessage(L"KvProbeSetKeys");
        static const UINT watch = ProbeMessage(L"KvProbeWatch");
        static const UINT menuState = ProbeMessage(L"KvProbeMenuState");
        static const UINT texts = ProbeMessage(L"KvProbeDrawnTexts");
        static const UINT shellOpen = ProbeMessage(L"KvProbeRecordShellOpen");
        if (message->message == shellOpen) {
            // From now on the addresses the program opens go to the driver (dwData 2), and nothing is started;
            // the answer (dwData 1) says whether the program's import could be redirected.
            ShellOpenDriver = (HWND)message->lParam;
            ReplyText((HWND)message->lParam, RedirectShellExecute() ? L"1" : L"0");
        } else if (message->message == texts) {
            // wParam 1: start recording the drawn texts (the earlier ones are forgotten); 0: stop and reply with
            // what was drawn meanwhile.
            if (message->wParam) {
                DrawnTexts.clear();
                SetTextRecording(true);
            } else {
                SetTextRecording(false);
                ReplyText((HWND)message->lParam, DrawnTexts.c_str());
            }
        } else if (message->message == menuState) {
            // The item's state bits (MF_GRAYED, MF_DISABLED, MF_CHECKED) in decimal; with bit 16 of wParam
            // instead 1 when the item has a picture for both its checked and its unchecked state, else 0.
            const UINT id = (UINT)(message->wParam & 0xFFFF);
            UINT state = 0;
            if (message->wParam & 0x10000) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof info;
                info.fMask = MIIM_CHECKMARKS;
                state = GetMenuItemInfoW(GetMenu(message->hwnd), id, FALSE, &info) && info.hbmpChecked && info.hbmpUnchecked ? 1 : 0;
            } else {
                state = GetMenuState(GetMenu(message->hwnd), id, MF_BYCOMMAND);
            }
            wchar_t text[16] = {};
            wsprintfW(text, L"%u", state);
            ReplyText((HWND)message->lParam, text);
        } else if (message->message == menuText) {
            wchar_t text[512] = {};
            const UINT id = (UINT)(message->wParam & 0xFFFF);
            if (message->wParam & 0x10000) GetMenuStringW(GetMenu(message->hwnd), id, text, 511, MF_BYPOSITION);
            else GetMenuStringW(GetMenu(message->hwnd), id, text, 511, MF_BYCOMMAND);
            ReplyText((HWND)message->lParam, text);
        } else if (message->message == setKeys) {
            SetModifierKeys(message->wParam);
        } else if (message->message == watch) {
            DriverWindow = (HWND)message->lParam;
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK KvCallWndProbe(int code, WPARAM sent, LPARAM lParam)
{
    if (code >= 0 && DriverWindow) {
        const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // High word 1: the command came from an accelerator.
        if (call->message == WM_COMMAND && HIWORD(call->wParam) == 1)
            PostMessageW(DriverWindow, WM_APP + 7, LOWORD(call->wParam), 0);
    }
    return CallNextHookEx(nullptr, code, sent, lParam);
}
