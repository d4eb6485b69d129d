/*
 * Wraps the file and folder calls of Windows and POSIX behind one set of functions; the
 * preprocessor picks one platform half, and the helpers below both halves are shared. A whole-file
 * write passes through three steps: a unique name beside the target, a flushed write of a new file
 * under that name, and a move over the target. If a step fails, the temporary file is removed.
 * Failures show only in the return value: false, -1 or an empty path. The one state kept between
 * calls is the counter behind the temporary names.
 */
#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/System.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Unique within the machine: process id plus a per-process counter.
fs::path MakeTemporaryName(const fs::path& target)
{
    // Atomic, so two threads saving the same target at once still get different names.
    static std::atomic<uint32_t> counter{0};
    fs::path name = target;
    // Added to the whole target name, so the file lands in the target's folder and the later
    // rename stays on one volume. In process 1234 the first name for "a.dat" is "a.dat.tmp1234-1".
    name += ".tmp" + std::to_string(GetOwnProcessId()) + "-" + std::to_string(++counter);
    return name;
}

} // namespace

#ifdef _WIN32

bool DoesFileExist(const fs::path& path)
{
    // One query answers both existence and kind; a path whose attributes cannot be read counts as
    // missing.
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DoesFolderExist(const fs::path& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const fs::path& path)
{
    return DeleteFileW(path.c_str()) != FALSE;
}

bool MoveFileReplacing(const fs::path& from, const fs::path& to)
{
    // One move for every caller. The savers move a finished file over the old one: without replacing, a save
    // would fail whenever the file exists; with write-through the move stands on disk before the save reports
    // success (a power cut just after would otherwise leave neither version). A backup moves onto a free name
    // in the same folder, where these flags change nothing.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) !=
           FALSE;
}

bool CreateFolder(const fs::path& path)
{
    if (path.empty())
        return false;
    if (DoesFolderExist(path))
        return true;
    fs::path parent = path.parent_path();
    // Parents are made first, by recursion: for "C:\a\b" the call for "C:\a" runs before "b" is
    // created. It stops below the root, which cannot be created.
    if (!parent.empty() && parent != path && parent != path.root_path() && !CreateFolder(parent))
        return false;
    // Another thread or process may create the folder after the check above, so "already exists"
    // is accepted here. The last check then rejects a plain file of that name.
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    return DoesFolderExist(path);
}

fs::path GetProgramFolder()
{
    // With no buffer the call returns the length including the closing null, the second call the
    // length without it: 6, then 5 for "C:\kv". The resize drops the extra character.
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    length = GetCurrentDirectoryW(length, folder.data());
    folder.resize(length);
    return folder;
}

fs::path GetExecutableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut and the buffer size returned, so only a smaller length
        // proves a complete path. The buffer doubles from 260 until it has reached 32768 or more.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), (DWORD)path.size());
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return fs::path(path).parent_path();
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

namespace {

bool WriteTemporaryFile(const fs::path& path, std::string_view bytes)
{
    // CREATE_NEW fails when the name is taken, so an existing file is never overwritten here.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = true;
    while (bOk && !bytes.empty()) {
        // WriteFile counts in 32 bits, so large data goes out in pieces of at most 1 GiB: 2.5 GiB
        // takes three writes.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        bOk = WriteFile(file, bytes.data(), chunk, &written, nullptr) && written == chunk;
        bytes.remove_prefix(written);
    }
    // The flush and the close stand first in their conditions, so both run even after a failed
    // write; an open handle would block the move or removal that follows.
    bOk = FlushFileBuffers(file) && bOk;
    return CloseHandle(file) && bOk;
}

} // namespace


int64_t GetSharedReadFileSize(const fs::path& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size{};
    const bool bOk = GetFileSizeEx(file, &size) != FALSE;
    CloseHandle(file);
    return bOk ? (int64_t)size.QuadPart : -1;
}

#else

bool DoesFileExist(const fs::path& path)
{
    struct stat info;
    // stat follows symbolic links: a link to a file counts as a file, a dangling link as missing.
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DoesFolderExist(const fs::path& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFile(const fs::path& path)
{
    return !DoesFolderExist(path) && unlink(path.c_str()) == 0;
}

bool MoveFileReplacing(const fs::path& from, const fs::path& to)
{
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    // Only a move between volumes is worth a copy; any other error is final.
    if (errno != EXDEV)
        return false;
    // Another volume: copy beside the target first, so the target is replaced whole or not at all.
    if (!DoesFileExist(from))
        return false;
    fs::path temporary = MakeTemporaryName(to);
    std::error_code error;
    if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error) ||
        rename(temporary.c_str(), to.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The source goes last, so a failed copy or rename leaves it in place.
    return unlink(from.c_str()) == 0;
}

bool CreateFolder(const fs::path& path)
{
    if (path.empty())
        return false;
    if (DoesFolderExist(path))
        return true;
    fs::path parent = path.parent_path();
    // The recursion ends at an existing folder or, for a relative path such as "a/b", at the empty
    // parent of "a".
    if (!parent.empty() && parent != path && !CreateFolder(parent))
        return false;
    return (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) && DoesFolderExist(path);
}

fs::path GetProgramFolder()
{
    std::string folder(PATH_MAX, '\0');
    // ERANGE means the buffer is too small, so it is doubled and the call repeated; other errors
    // give an empty path.
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return {};
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return folder;
}

fs::path GetExecutableFolder()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

namespace {

bool WriteTemporaryFile(const fs::path& path, std::string_view bytes, const fs::path& target)
{
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0)
        return false;
    bool bOk = true;
    // Keep the permissions of the file being replaced.
    struct stat info;
    // fchmod ignores the umask, which does cut the mode given to open; that mode stands when there
    // is no target yet.
    if (stat(target.c_str(), &info) == 0)
        fchmod(file, info.st_mode & 07777);
    while (bOk && !bytes.empty()) {
        // write may take less than asked: of 10 bytes it may take 6, and the next round sends the
        // other 4. An interrupted call is repeated, while a result of 0 ends the loop as a
        // failure.
        ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        bOk = written > 0;
        if (bOk)
            bytes.remove_prefix(static_cast<size_t>(written));
    }
    bOk = fsync(file) == 0 && bOk;
    return close(file) == 0 && bOk;
}

} // namespace


int64_t GetSharedReadFileSize(const fs::path& path)
{
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0)
        return -1;
    struct stat info;
    // A folder opens here, but it is no file (as on Windows, where it does not open).
    const bool bOk = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    close(file);
    return bOk ? (int64_t)info.st_size : -1;
}

#endif

bool CanOpenForReading(const fs::path& path)
{
    // A folder is no file to read (the POSIX open of a folder succeeds, the Windows one fails).
    if (DoesFolderExist(path))
        return false;
    std::ifstream file(path, std::ios::binary);
    return static_cast<bool>(file);
}

bool ReadWholeFile(const fs::path& path, std::string& bytes)
{
    bytes.clear();
    if (!DoesFileExist(path))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    // An empty file sets the fail bit of the string stream, not of the file, so it still reads as
    // success with an empty text.
    text << file.rdbuf();
    if (file.bad())
        return false;
    bytes = std::move(text).str();
    return true;
}

bool WriteFileReplacing(const fs::path& path, std::string_view bytes)
{
    if (path.empty() || DoesFolderExist(path))
        return false;
    fs::path temporary = MakeTemporaryName(path);
#ifdef _WIN32
    bool bOk = WriteTemporaryFile(temporary, bytes);
#else
    bool bOk = WriteTemporaryFile(temporary, bytes, path);
#endif
    // The move runs only after a complete, flushed and closed write, so the target never receives
    // a partial file.
    if (bOk && MoveFileReplacing(temporary, path))
        return true;
    RemoveFile(temporary);
    return false;
}

bool SeekFileTo(std::FILE* file, uint64_t offset)
{
#ifdef _WIN32
    // Plain fseek takes a long, which has 32 bits on Windows and cannot hold an offset of 3 GiB.
    return _fseeki64(file, (long long)offset, SEEK_SET) == 0;
#else
    return fseeko(file, (off_t)offset, SEEK_SET) == 0;
#endif
}

bool SizeOfOpenFile(std::FILE* file, uint64_t& size)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
#ifdef _WIN32
    const long long end = _ftelli64(file);
#else
    const long long end = (long long)ftello(file);
#endif
    // The size is stored only once the file is back at its start; on failure the caller's variable
    // keeps its value.
    if (end < 0 || !SeekFileTo(file, 0)) return false;
    size = (uint64_t)end;
    return true;
}

bool AppendTextToFile(const char* path, const char* text)
{
    // Text mode: line ends become CR LF on Windows, as in the program's other logs.
    std::FILE* file = std::fopen(path, "at");
    if (!file) return false;
    // The result is kept so that the file is closed either way; fclose writes out the buffer, so a
    // full disk may show only there.
    const bool written = std::fputs(text, file) >= 0;
    return std::fclose(file) == 0 && written;
}
