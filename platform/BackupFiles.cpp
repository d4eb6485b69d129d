#include "platform/BackupFiles.h"

#include "platform/TextUtils.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

// A folder under a backup name counts as taken, as a file does: the move onto it would fail, and the savers
// write the new version in place all the same, so the user's older file would be overwritten with no backup
// kept (lost data). A numbered name is taken instead.
bool IsNameTaken(const fs::path& path)
{
    return DoesFileExist(path) || DoesFolderExist(path);
}

} // namespace

fs::path RenameFileToBAKW(const wchar_t* path)
{
    if (!path || !*path) return fs::path();
    const fs::path file(path);
    if (!DoesFileExist(file)) return fs::path();
    fs::path backup = file;
    backup += L".BAK";
    if (DoesFileExist(backup)) RemoveFile(backup);
    if (IsNameTaken(backup)) {
        const fs::path base = backup;
        for (unsigned n = 1; IsNameTaken(backup); ++n) {
            backup = base;
            backup += std::to_wstring(n);
        }
    }
    return MoveFileReplacing(file, backup) ? backup : fs::path();
}

fs::path RenameFileToBAK(const char* path)
{
    const std::wstring wide = AnsiCStrToWide(path);
    return RenameFileToBAKW(wide.c_str());
}
