#include "app/shell/StartupThread.h"

#include <exception>
#include <string>

#include "platform/LanguageTexts.h"
#include "app/files/OpenFileView.h"
#include "app/state/OpenProblemFile.h"
#include "app/program/ProblemFileLogic.h"
#include "app/state/GuiThread.h"
#include "platform/Options.h"
#include "app/state/ShellState.h"
#include "app/state/MenuBuilder.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/WindowMessages.h"
#include "app/paint/MenuPictures.h"
#include "app/variants/VariantWindow.h"
#include "problems/ProblemFileReader.h"
#include "search/driver/SolveProblem.h"
#include "solving/progress/StatusText.h"

namespace {

// The problem file named on the command line (the whole line is the path), else the default one.
struct TStartupFile {
    std::wstring path;
    bool bDefault = false;
    std::wstring error;  // the reader's text when reading failed
};

std::wstring TakeErrorText()
{
    std::wstring text;
    return TakeCurrentExceptionText(text) ? text : std::wstring(Tr(TMsg::CaptionErrorOccurred));
}

// On the start-up thread: the GUI thread does not touch the problems before the window is ready, except
// for the count that the initialisation line shows, which it reads under the map's lock.
TStartupFile ReadStartupProblemFile()
{
    TStartupFile file;
    file.bDefault = CommandLine[0] == L'\0';
    file.path = file.bDefault ? GetDefaultProblemFilePath() : std::wstring(CommandLine);
    try {
        // The reader throws at the first problem it cannot read. Every problem read before it goes below, and
        // the program starts with the starter problem and no file name: nothing is then written over the file.
        ReadProblemFile(file.path, TheOpenFile.Problems, file.bDefault);
    } catch (...) {
        // Every kind is caught, not only the reader's texts and chess errors: any other one (a failed
        // allocation, say) escaping this thread's procedure would end the whole program (std::terminate).
        file.error = TakeErrorText();
        DeleteAllProblems(TheOpenFile.Problems);
    }
    return file;
}

std::wstring BuildStartStatusText()
{
    std::wstring text;
    if (EngineSettings.WarnAboutSecondInstanceOfProgram == 1 && IsSecondInstance)
        text = SelectLanguageText(L"UWAGA: To nie jest pierwsza uruchomiona instancja programu.\n",
                                  L"WARNING: This is not the first instance of the program running.\n",
                                  L"\u0423\u0412\u0410\u0413\u0410: \u0446\u0435 \u043d\u0435 \u043f\u0435\u0440\u0448\u0438\u0439 "
                                  L"\u0437\u0430\u043f\u0443\u0449\u0435\u043d\u0438\u0439 \u0435\u043a\u0437\u0435\u043c\u043f\u043b\u044f\u0440 "
                                  L"\u043f\u0440\u043e\u0433\u0440\u0430\u043c\u0438.\n");
    text += SelectLanguageText(L"Liczba problem\u00f3w szachowych w tym pliku: ",
                               L"Number of chess problems in this file: ",
                               L"\u041a\u0456\u043b\u044c\u043a\u0456\u0441\u0442\u044c \u0448\u0430\u0445\u043e\u0432\u0438\u0445 "
                               L"\u0437\u0430\u0434\u0430\u0447 \u0443 \u0446\u044c\u043e\u043c\u0443 \u0444\u0430\u0439\u043b\u0456: ");
    text += std::to_wstring(TheOpenFile.Problems.size());
    AppendProblemFileHint(text, TheOpenFile.Problems.size());
    return text;
}

// The reader's messages, in the form the start-up shows them (the caption stays English in every language, as
// the reader's texts are); the window has the keyboard again after them: without it the keyboard stays with
// nobody once the box has gone, and Alt+F4 or any accelerator does nothing until the user clicks the window.
void ShowStartupMessage(const std::wstring& text)
{
    ShowMessage(MainWindow, text, L"An error occurred", MB_OK | MB_ICONEXCLAMATION);
    SetForegroundWindow(MainWindow);
    SetFocus(MainWindow);
}

void FinishStartupWindow();

// The window part of start-up, on the GUI thread: the reader's message while the window still shows the
// loading line, the first problem, menus, accelerators, the working size and the controls.
// It runs on the GUI thread rather than on the start-up thread because the routines it calls (showing a
// problem, the redo lists, the variant display, the menus' state) change the window's state without locks,
// assuming the one thread that also answers the window's messages meanwhile (timer repaints, mouse moves);
// and SetFocus acts only on windows of the calling thread, so only the GUI thread can give the window the
// keyboard back after the reader's message.
void FinishStartupOnGuiThread(const TStartupFile& file)
{
    if (!MainWindow || ShutdownRequested) return;
    InstallProblemFileHooks();
    // One guarded block around reading, showing the first problem and its status line; the inner guards (the
    // reader's, the start position's) keep what they catch. Anything else ends the block with its text shown.
    try {
        if (!file.error.empty()) ShowStartupMessage(file.error);
        if (file.error.empty()) {
            // Naming the file belongs with reading it: when that fails, the problems read go as after a failed
            // read, the message is shown and the starter problem follows.
            try {
                SetOpenFileName(file.path);
                // Start-up reads a problem file, and the window title takes " - " and the path once a file is
                // read (the rule of the file opening, which start-up's own steps do not repeat): without it the
                // title would name no file while one is open.
                SetMainWindowTitle(true);
            } catch (...) {
                CurrentProblem = nullptr;
                DisplayedChessboard = nullptr;
                DeleteAllProblems(TheOpenFile.Problems);
                ShowStartupMessage(TakeErrorText());
            }
        }
        if (!TheOpenFile.Problems.empty()) {
            // The main variant waits for the controls (below).
            ShowFirstProblemOfOpenFile(false);
            try {
                CheckStartPositionForTask(*DisplayedChessboard, DisplayedChessboard->RootPliesLeft, true, nullptr);
            } catch (...) {
                // An illegal start position is not reported at start.
            }
            SetStatusText(BuildStartStatusText());
        }
        KillTimer(MainWindow, kRepaintTimerId);
    } catch (...) {
        // Every kind here too: an exception of any other kind leaving this task would escape the GUI thread's
        // message loop and end the program with the window.
        KillTimer(MainWindow, kRepaintTimerId);
        ShowStartupMessage(TakeErrorText());
    }
    EnsureStarterProblem();
    BuildMenusAndAccelerators();
    SetMenuItemPictures(MainMenu);
    SetMenu(MainWindow, MainMenu);
    WindowReady = true;
    // No menu refresh here: the first one comes with the controls (WM_USER+1) and gives the tool-tips their
    // titles. A refresh made before the tool-tips exist would mark the texts as applied, and the tool-tips made
    // after it would then show no title until the language is changed.
    // The working size and what follows it wait for the end of a move or size loop of the small window: the
    // size set meanwhile would only be set when the loop ends, so the size read next would be the small
    // window's (the big progress panel then toggled off again at once), and that late working size would undo
    // the tall window of the big panel.
    RunAfterSizeMove(FinishStartupWindow);
}

// The rest of the window part of start-up: the working size, the controls, the main variant and the big panel.
void FinishStartupWindow()
{
    if (!MainWindow || ShutdownRequested) return;
    ResizeMainWindow(false);
    // The first paint at the working size, at once: on the GUI thread a wait for the paint would never end,
    // since this same thread serves WM_PAINT.
    UpdateWindow(MainWindow);
    RECT window{};
    GetWindowRect(MainWindow, &window);
    if (window.right - window.left < 640 || window.bottom - window.top < 557)
        PostMessageW(MainWindow, WM_KV_TOGGLE_PROGRESS_PANEL, 0, 0);
    SendMessageW(MainWindow, WM_KV_CREATE_CONTROLS, 0, 0);
    ShowMainVariantAutomatically();
    // Showing the main variant comes with the variants.
    if (!ProgressPanelEnlarged) ToggleProgressPanelSize(true);
    // The first problem opens in position-setting mode.
    PlayModeAtStart = false;
    // The menus, tool-tips and picture follow the mode just set: without this they would show the play
    // mode's until something else repaints.
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
}

}  // namespace

// The start-up thread reads the problem file; the repaint timer and the window work are the GUI thread's (above).
void UIInitThreadProc()
{
    PostToGuiThread([] {
        if (MainWindow) SetTimer(MainWindow, kRepaintTimerId, 250, nullptr);
    });
    const TStartupFile file = ReadStartupProblemFile();
    PostToGuiThread([file] { FinishStartupOnGuiThread(file); });
}
