#include "app/shell/MessageLoop.h"

#include "platform/LanguageTexts.h"
#include "app/files/OpenFileView.h"
#include "app/state/OpenProblemFile.h"
#include "app/state/GuiThread.h"
#include "app/state/ShellState.h"
#include "app/program/CommandIds.h"
#include "app/state/MenuState.h"
#include "app/files/ProblemNumberBox.h"
#include "app/commands/CommandTable.h"
#include "app/variants/CommentEdits.h"
#include "app/variants/TagCombo.h"
#include "app/variants/VariantWindow.h"
#include "app/state/WindowUtils.h"
#include "solving/control/SolvingControl.h"

namespace {

// Accelerators would steal keys from the in-place editors and the tag and variant boxes.
bool AcceleratorsAllowed()
{
    if (!MainWindow || !MainAccelerators) return false;
    for (int control : {CTL_DESCRIPTION_EDIT, CTL_COMMENT_EDIT, CTL_TAG_NAME_BOX, CTL_VARIANT_NAME_BOX})
        if (GetDlgItem(MainWindow, control)) return false;
    return true;
}

// Enter commits the open in-place editors in a fixed order; Escape closes them all without change.
void OnEditorKey(WPARAM key)
{
    if (key == VK_RETURN) {
        // The move to the typed number fails as a command does (a start position illegal for its task).
        try {
            GoToTypedProblemNumber();
        } catch (...) {
            ShowCurrentExceptionAsCommandError();
        }
        CommitTagCombo();
        CommitVariantNameCombo();
        CommitDescriptionEdit();
        CloseCommentEdit(false);
        return;
    }
    if (key == VK_ESCAPE) {
        CancelDescriptionEdit();
        CloseCommentEdit(true);
        CloseProblemNumberBox();
        CloseTagNameBox();
        CloseVariantNameCombo();
    }
}

}  // namespace

int RunMessageLoop()
{
    MSG message{};
    for (;;) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) return (int)message.wParam;
        if (result == -1) return 1;  // the queue is unusable: leave rather than spin
        PollOpenFileChange();
        if (message.hwnd == nullptr && message.message == WM_KV_RUN_GUI_TASKS) {
            RunPendingGuiTasks();
            continue;
        }
        RelayMouseMessageToToolTips(message);
        if (AcceleratorsAllowed() && TranslateAcceleratorW(MainWindow, MainAccelerators, &message)) continue;
        if (message.message == WM_KEYDOWN) OnEditorKey(message.wParam);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
