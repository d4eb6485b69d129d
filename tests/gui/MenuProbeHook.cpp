// Test-only hook library loaded into the program by the GUI test driver. It answers the driver's probe
// messages inside the program's GUI thread (menus cannot be read from another process) and reports the
// WM_COMMAND messages that accelerators produce.
#include <windows.h>

namespace {

HWND DriverWindow = nullptr;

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
