#include "app/clipboard/OutsidePrograms.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <vector>

#include "app/clipboard/ClipboardCommands.h"
#include "app/program/DatabaseLinks.h"
#include "app/program/TmpProblemFile.h"
#include "app/paint/MainWindowPaint.h"
#include "app/state/ShellState.h"
#include "app/state/ProblemDisplay.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemClipboardText.h"
#include "solving/progress/HoveredThreadLine.h"

namespace {

// The full path of a program of the system folder, or empty when it is not there. The viewer and the editor
// are started by this full path, never by their bare names: a bare name is looked up in the program's own
// folder and the current folder before the system folders, so a planted "notepad.exe" or "MSpaint.exe"
// there (beside a downloaded problem file, say) would run at the user's click in place of the system's tool.
std::wstring SystemProgramPath(const wchar_t* fileName)
{
    wchar_t folder[MAX_PATH] = {};
    for (UINT (*query)(LPWSTR, UINT) : {&GetSystemDirectoryW, &GetWindowsDirectoryW}) {
        const UINT length = query(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) continue;
        const std::wstring path = std::wstring(folder) + L"\\" + fileName;
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    }
    return {};
}

// Starts `program` (a full path) with the command line; the program folder is its current directory.
bool StartProcess(const std::wstring& program, const std::wstring& arguments)
{
    if (program.empty()) return false;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring folder = EngineSettings.ProgramFolder;
    if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

bool OpenHelpPicture() { return StartProcess(SystemProgramPath(L"mspaint.exe"), AnsiToWide(".\\help.png")); }

bool OpenReadme() { return StartProcess(SystemProgramPath(L"notepad.exe"), AnsiToWide(".\\readme.txt")); }

bool StartInstanceWithFile(const std::string& fileName)
{
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    return StartProcess(self, AnsiToWide(fileName));
}

void ShowPositionInNewInstance()
{
    uint16_t line = 0;
    uint8_t squares[64] = {};
    if (!CurrentProblem || !CurrentProblem->StartBoard || !GetHoveredThreadPosition(line, squares)) return;
    const int pliesLeft = (int)CurrentProblem->StartBoard->RootPliesLeft - line - 1;
    // A line deeper than the stipulation leaves no plies: passed on, the negative count would wrap to a huge
    // unsigned ply count in the written problem.
    if (pliesLeft < 0) return;
    const std::wstring text = L"1 " + WriteSolvedProblemText((u16)(line + 1), (u16)pliesLeft,
                                                             CurrentProblem->Description.c_str(), squares);
    if (text.size() <= 2) return;  // the position could not be written
    const std::string prefix = std::to_string(CurrentProblem->Id) + "_";
    const auto file = WriteTextToTmpFile(std::filesystem::path(EngineSettings.ProgramFolder), prefix, &text,
                                         EngineSettings.CommentCompatibilityMode);
    if (!file) return;
    // The new instance is given the name relative to the program folder, its own current directory.
    StartInstanceWithFile(WideToAnsi((std::filesystem::path(L".") / L"tmp" / file->filename()).wstring()));
}

bool OpenDatabaseLink(const std::string& url)
{
    // A database address is built from digits; a web address of the description is free text and goes to
    // the browser only as a plain http(s) address with every other character percent-encoded. Handed to the
    // shell as it stands, a problem file's description would steer what the shell opens (another scheme, a
    // program or a file of this machine): outside input handled unsafely.
    const std::string address = IsDatabasePatternUrl(url) ? url : MakeSafeWebAddress(AnsiToWide(url));
    if (address.empty()) return false;
    return (INT_PTR)ShellExecuteW(MainWindow, L"open", AnsiToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL) > 32;
}

int SelectedLinkIndex = -1;

void OpenSelectedDescriptionLink()
{
    if (SelectedLinkIndex < 0 || SelectedLinkIndex >= 5) return;
    OpenDatabaseLink(DescriptionLinkUrls[SelectedLinkIndex]);
}

void CopySelectedDescriptionLinkAddress()
{
    if (SelectedLinkIndex < 0 || SelectedLinkIndex >= 5 || DescriptionLinkUrls[SelectedLinkIndex].empty()) return;
    CopyTextToClipboard(DescriptionLinkUrls[SelectedLinkIndex]);
}

int FindDescriptionLinkAt(int x, int y)
{
    for (int k = 0; k < 5; ++k) {
        const RECT& rect = DescriptionLinkRects[k];
        if (rect.right > rect.left && x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) return k;
    }
    return -1;
}
