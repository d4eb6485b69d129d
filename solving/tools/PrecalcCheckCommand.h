// The window's commands around the check of precalculated data, and what they need of the window. The check
// runs on a thread of its own while the GUI thread keeps dispatching the window's messages, so that the
// stop, pause and resume commands reach it through the current problem's solve state; its questions and
// its progress go to the GUI thread.
#pragma once
#include <cstdint>
#include <string>

#include "solving/tools/PrecalcCheck.h"

struct TChessboard;

struct TPrecalcToolWindowHooks {
    // GUI thread: the board the window shows; null when none.
    TChessboard* (*GetDisplayedBoard)() = nullptr;
    // Any thread: a message box shown on the GUI thread; the caller waits for the answer (No when the
    // window is gone or closing).
    TPrecalcAnswer (*Ask)(const std::wstring& text, const std::wstring& caption, TPrecalcButtons buttons, TPrecalcIcon icon) = nullptr;
    // Any thread: the status text, shown on the GUI thread.
    void (*SetStatus)(const std::wstring& text) = nullptr;
    // Any thread: the status area invalidated with its background erased (painted on the GUI thread).
    void (*InvalidateStatusArea)() = nullptr;
    bool (*IsGuiThread)() = nullptr;
};

void InstallPrecalcToolWindowHooks(const TPrecalcToolWindowHooks& hooks);
const TPrecalcToolWindowHooks& GetPrecalcToolWindowHooks();
// The callbacks of the check and the browsing over the installed hooks.
TPrecalcCheckUi MakePrecalcToolUi();

// The check of the displayed position's type, in the form of a thread procedure: the low 16 bits of the
// parameter are the partial-data flag. Called on the GUI thread it starts itself on a new thread (1 MiB
// stack) and dispatches the window's messages until that thread has ended. 1 when the run was refused or
// ended before its loop, else 0.
uint32_t VerifyPrecalculatedData(void* parameter);

// Commands 188 (bPartial false) and 206 (true): the current problem marked as being solved, busy
// indicator, clock and the type's use count around the check.
void RunPrecalcCheckCommand(bool bPartial);
