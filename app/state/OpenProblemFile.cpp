#include "app/state/OpenProblemFile.h"

#include <algorithm>
#include <exception>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "app/program/ProblemFileLogic.h"
#include "app/state/ShellState.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/SavedSnapshot.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemHooks.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"

TProblemFile TheOpenFile;

TProblemFile::TProblemFile(TProblemFile&& source) noexcept
    : Problems(std::move(source.Problems)),
      FileName(std::move(source.FileName)),
      LastWriteTime(source.LastWriteTime),
      Folder(std::move(source.Folder)),
      ShortName(std::move(source.ShortName)),
      ChangeNotification(source.ChangeNotification)
{
    source.Problems.clear();
    source.FileName.clear();
    source.Folder.clear();
    source.ShortName.clear();
    source.LastWriteTime = 0;
    source.ChangeNotification = INVALID_HANDLE_VALUE;
}

TProblemFile::~TProblemFile() { CloseNotification(); }

void TProblemFile::CloseNotification()
{
    if (ChangeNotification != INVALID_HANDLE_VALUE) FindCloseChangeNotification(ChangeNotification);
    ChangeNotification = INVALID_HANDLE_VALUE;
}

uint64_t GetFileLastWriteTime(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    FILETIME written{};
    const bool bRead = GetFileTime(file, nullptr, nullptr, &written) != 0;
    CloseHandle(file);
    return bRead ? ((uint64_t)written.dwHighDateTime << 32) | written.dwLowDateTime : 0;
}

void WatchProblemFile()
{
    // A notification still open is closed first: replaced without a close, its handle would leak.
    TheOpenFile.CloseNotification();
    TheOpenFile.LastWriteTime = GetFileLastWriteTime(TheOpenFile.FileName);
    SplitProblemFilePath(TheOpenFile.FileName, TheOpenFile.Folder, TheOpenFile.ShortName);
    TheOpenFile.ChangeNotification = FindFirstChangeNotificationW(
        TheOpenFile.Folder.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
            FILE_NOTIFY_CHANGE_LAST_WRITE);
}

void SetOpenFileName(const std::wstring& path)
{
    TheOpenFile.CloseNotification();
    TheOpenFile.FileName = path;
    WatchProblemFile();
}

void MoveIntoOpenProblemFile(TProblemFile& file)
{
    TheOpenFile.CloseNotification();
    if (&file == &TheOpenFile) return;
    // The problems held until now (those of a read that failed) are deleted with their entries: the map is
    // their only owner, so entries removed without deleting them would leak every problem of each failed
    // reload. Nothing else points at them any more: the caller has cleared the window's problem and board
    // first, showing a problem empties the edit history, and no solve thread runs during a reload.
    DeleteAllProblems(TheOpenFile.Problems);
    TheOpenFile.Problems.swap(file.Problems);
    TheOpenFile.FileName = std::move(file.FileName);
    TheOpenFile.LastWriteTime = file.LastWriteTime;
    TheOpenFile.Folder = std::move(file.Folder);
    TheOpenFile.ShortName = std::move(file.ShortName);
    TheOpenFile.ChangeNotification = file.ChangeNotification;
    file.ChangeNotification = INVALID_HANDLE_VALUE;
}

void InstallProblemFileHooks()
{
    // Only saves of the open file touch its watch: other files (the template of a new file) are written
    // while the open file's watch stays as it is, and WatchProblemFile re-reads the time of the open file.
    ProblemFileHooks.StopWatchingProblemFile = [] { TheOpenFile.CloseNotification(); };
    ProblemFileHooks.WatchProblemFile = [] { WatchProblemFile(); };
    ProblemFileHooks.AskYesNo = [](void* owner, const std::wstring& text, const std::wstring& caption) {
        return ShowMessage((HWND)owner, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
}

int32_t NextFreeOpenProblemId() { return GetNextFreeProblemId(TheOpenFile.Problems); }
