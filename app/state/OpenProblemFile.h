// The open problem file in memory and the watch on its folder (the reload when another program changed the
// file: app/files/OpenFileView.h). GUI thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "problems/ProblemMap.h"

class TProblemFile {
public:
    TProblemMap Problems;
    std::wstring FileName;       // as the caller gave it; relative paths are relative to the program folder
    uint64_t LastWriteTime = 0;  // 0: the file could not be read when last looked at
    std::wstring Folder;
    std::wstring ShortName;
    HANDLE ChangeNotification = INVALID_HANDLE_VALUE;

    TProblemFile() = default;
    TProblemFile(TProblemFile&& source) noexcept;
    ~TProblemFile();
    TProblemFile(const TProblemFile&) = delete;
    TProblemFile& operator=(const TProblemFile&) = delete;
    TProblemFile& operator=(TProblemFile&&) = delete;

    void CloseNotification();
};

// The one open file; CurrentProblem and DisplayedChessboard point into its problems.
extern TProblemFile TheOpenFile;

// The number a new problem takes: above every problem of the open file.
int32_t NextFreeOpenProblemId();

// The file's last-write time, 0 when it cannot be opened.
uint64_t GetFileLastWriteTime(const std::wstring& path);
// (Re)starts the watch of the open file: its time, folder, short name and the change notification.
void WatchProblemFile();
void SetOpenFileName(const std::wstring& path);
// Takes over the file's problems, names, time and notification (the source keeps nothing).
void MoveIntoOpenProblemFile(TProblemFile& file);
// The problem-file writer pauses the watch around the program's own writes of the open file.
void InstallProblemFileHooks();
