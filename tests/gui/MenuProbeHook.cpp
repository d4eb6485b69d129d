// Test-only hook library loaded into the program by the GUI test driver. It answers the driver's probe
// messages inside the program's GUI thread (menus cannot be read from another process), reports the
// WM_COMMAND messages that accelerators produce, and tells the driver the addresses the program hands to the
// shell to open.
#include <windows.h>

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

// Points the program's import of ShellExecuteW at RecordShellExecuteW; false when the program imports none.
bool RedirectShellExecute()
{
    const HMODULE shell = GetModuleHandleW(L"shell32.dll");
    const FARPROC real = shell ? GetProcAddress(shell, "ShellExecuteW") : nullptr;
    if (!real) return false;
    BYTE* base = (BYTE*)GetModuleHandleW(nullptr);
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return false;
    bool bFound = false;
    for (const IMAGE_IMPORT_DESCRIPTOR* dll = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); dll->Name; ++dll) {
        for (IMAGE_THUNK_DATA* thunk = (IMAGE_THUNK_DATA*)(base + dll->FirstThunk); thunk->u1.Function; ++thunk) {
            if ((FARPROC)thunk->u1.Function != real) continue;
            DWORD old = 0;
            if (!VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &old)) continue;
            thunk->u1.Function = (ULONG_PTR)&RecordShellExecuteW;
            VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, old, &old);
            bFound = true;
        }
    }
    return bFound;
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

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK KvGetMessageProbe(int code, WPARAM removal, LPARAM lParam)
{
    if (code >= 0 && removal == PM_REMOVE) {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        static const UINT menuText = ProbeMessage(L"KvProbeMenuText");
        static const UINT setKeys = ProbeMessage(L"KvProbeSetKeys");
        static const UINT watch = ProbeMessage(L"KvProbeWatch");
        static const UINT menuState = ProbeMessage(L"KvProbeMenuState");
        static const UINT shellOpen = ProbeMessage(L"KvProbeRecordShellOpen");
        if (message->message == shellOpen) {
            // From now on the addresses the program opens go to the driver (dwData 2), and nothing is started;
            // the answer (dwData 1) says whether the program's import could be redirected.
            ShellOpenDriver = (HWND)message->lParam;
            ReplyText((HWND)message->lParam, RedirectShellExecute() ? L"1" : L"0");
        }
        if (message->message == menuState) {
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
