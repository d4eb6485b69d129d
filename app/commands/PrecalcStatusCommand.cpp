#include "app/commands/PrecalcStatusCommand.h"

#include <atomic>
#include <string>
#include <vector>

#include "app/program/ProgramLog.h"
#include "app/state/ShellState.h"
#include "platform/LanguageTexts.h"
#include "platform/Threads.h"
#include "solving/tools/PrecalcFilesStatus.h"

namespace {

const TText kVerifyQuestion{
    L"Czy sprawdzić poprawność danych?\n\n(znacznie spowolni to działanie - w razie wykrycia błędów zostaną "
    L"utworzone logi błędów)",
    L"Should correctness of data be verified?\n\n(it would slow down significantly - in case of error detection, "
    L"error logs will be created)",
    L"Чи перевірити правильність даних?\n\n(це значно сповільнить роботу - у разі виявлення помилок буде створено "
    L"журнали помилок)"};
const TText kMoreQuestion{L"\n\nCzy program ma szukać brakujących danych dla pozycji z większą liczbą bierek?",
                          L"\n\nShould program look for missing precalculated data for positions with more pieces?",
                          L"\n\nЧи має програма шукати відсутні дані для позицій з більшою кількістю фігур?"};
const TText kWithPawns{L"z pionkami", L"with pawns", L"з пішаками"};
const TText kWithoutPawns{L"bez pionków", L"without pawns", L"без пішаків"};
const TText kCheckProgress{L"Sprawdzanie danych typu %ls: %llu z %llu pozycji",
                           L"Verification of precalculated data for position type %ls: %llu of %llu positions",
                           L"Перевірка даних типу %ls: %llu з %llu позицій"};
const TText kStop{L"Zatrzymaj", L"Stop", L"Зупинити"};

constexpr wchar_t kProgressClass[] = L"KvPrecalcCheckProgress";
constexpr int kProgressTextId = 100;

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring MissingListText(int men, bool bWithPawns, const std::vector<std::string>& missing, bool bLast)
{
    const std::wstring count = std::to_wstring(men);
    std::wstring text;
    switch (LanguageId) {
    case 0: text = L"Lista brakujących danych dla pozycji " + count + L"-bierkowych "; break;
    case 2: text = L"Список відсутніх попередньо обчислених даних для позицій з " + count + L" фігурами "; break;
    default: text = L"List of missing precalculated data for positions with " + count + L" pieces "; break;
    }
    text += SelectText(bWithPawns ? kWithPawns : kWithoutPawns);
    text += L":\n";
    for (size_t i = 0; i < missing.size(); ++i) text += (i ? L"; " : L"") + Widen(missing[i]);
    if (!bLast) text += SelectText(kMoreQuestion);
    return text;
}

struct TCheckProgress {
    std::atomic<bool> Stop{false};
    std::atomic<bool> Finished{false};
    std::atomic<uint64_t> Done{0};
    std::atomic<uint64_t> Total{0};
    TPrecalcTypeCheck Result;
};

LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* progress = reinterpret_cast<TCheckProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
        if (progress) progress->Stop = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateProgressWindow(HWND owner, TCheckProgress& progress)
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ProgressWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kProgressClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kProgressClass, L"Karvenlode",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, ownerRect.left + 60,
                                  ownerRect.top + 160, 520, 130, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&progress));
    const HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    HWND text = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 12, 12, 490, 36, window,
                                (HMENU)(INT_PTR)kProgressTextId, nullptr, nullptr);
    HWND stop = CreateWindowExW(0, L"BUTTON", SelectText(kStop), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                210, 56, 90, 26, window, (HMENU)(INT_PTR)IDCANCEL, nullptr, nullptr);
    SendMessageW(text, WM_SETFONT, (WPARAM)font, FALSE);
    SendMessageW(stop, WM_SETFONT, (WPARAM)font, FALSE);
    return window;
}

void ShowProgressText(HWND window, const std::string& name, const TCheckProgress& progress)
{
    wchar_t text[256];
    swprintf(text, 256, SelectText(kCheckProgress), Widen(name).c_str(), (unsigned long long)progress.Done.load(),
             (unsigned long long)progress.Total.load());
    SetDlgItemTextW(window, kProgressTextId, text);
}

// Runs the check of one type on a thread of its own while this thread keeps the window alive.
TPrecalcTypeCheck CheckTypeWithProgress(HWND owner, const std::string& name)
{
    TCheckProgress progress;
    HWND window = CreateProgressWindow(owner, progress);
    if (window) ShowProgressText(window, name, progress);
    const bool bOwnerWasEnabled = owner && !EnableWindow(owner, FALSE);
    TPlatformThread thread;
    const bool bStarted = thread.Start(
        [&progress, name] {
            progress.Result = CheckPrecalcTypeData(name, &progress.Stop, [&progress](uint64_t done, uint64_t total) {
                progress.Done = done;
                progress.Total = total;
            });
            progress.Finished = true;
        },
        1u << 20, TThreadPriority::BelowNormal);
    bool bQuit = false;
    WPARAM quitCode = 0;
    while (bStarted && !progress.Finished) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                bQuit = true;
                quitCode = message.wParam;
                progress.Stop = true;
                continue;
            }
            if (window && IsDialogMessageW(window, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (window) ShowProgressText(window, name, progress);
    }
    if (bStarted) thread.Join();
    TPrecalcTypeCheck result = progress.Result;
    if (!bStarted) result.Error = "the check could not be started";
    if (std::exception_ptr error = thread.TakeException()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            result.Error = e.what();
        } catch (...) {
            result.Error = "unknown error";
        }
    }
    if (bOwnerWasEnabled) EnableWindow(owner, TRUE);
    if (window) DestroyWindow(window);
    if (owner) SetForegroundWindow(owner);
    if (bQuit) PostQuitMessage((int)quitCode);
    return result;
}

}  // namespace

bool AskPrecalcFilesVerification(HWND owner)
{
    return ShowMessage(owner, SelectText(kVerifyQuestion), Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ShowPrecalculatedFilesStatus(HWND owner, bool bVerify, const TChessboard* resume)
{
    const std::string resumeType = bVerify && resume ? GetPositionTypeName(*resume) : std::string();
    TPrecalcStatusCallbacks callbacks;
    callbacks.Log = [](const std::string& line) { WriteLogLine(line.c_str()); };
    callbacks.CheckType = [owner](const std::string& name) { return CheckTypeWithProgress(owner, name); };
    callbacks.ShowMissing = [owner](int men, bool bWithPawns, const std::vector<std::string>& missing, bool bLast) {
        const std::wstring text = MissingListText(men, bWithPawns, missing, bLast);
        const UINT flags = bLast ? MB_OK | MB_ICONINFORMATION : MB_YESNO | MB_ICONQUESTION;
        return ShowMessage(owner, text, Tr(TMsg::CaptionInformation), flags) == IDYES;
    };
    RunPrecalcFilesStatus(bVerify, resumeType, callbacks);
    if (owner) InvalidateRect(owner, nullptr, FALSE);
}
