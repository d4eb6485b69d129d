/*
 * Turns register names into paths and paths into message text, opens and replaces register files,
 * and checks or prints the 64 squares of a position. On Windows the names pass through wide
 * characters; elsewhere their bytes are kept, apart from the separators.
 */
#include "temporaryregister/RegisterFileUtils.h"

#include <algorithm>
#include <cstring>

#include "platform/TextUtils.h"
#include "core/Chessboard.h"
#include "platform/Files.h"
#include "platform/BackupFiles.h"

namespace fs = std::filesystem;

fs::path ToRegisterFilePath(const std::string& name)
{
#ifdef _WIN32
    return fs::path(AnsiToWide(name));
#else
    std::string native = name;
    std::replace(native.begin(), native.end(), '\\', '/');
    return fs::path(native);
#endif
}

std::string DescribeRegisterPath(const fs::path& path)
{
#ifdef _WIN32
    return WideToAnsi(path.wstring());
#else
    return path.string();
#endif
}

std::wstring DescribeRegisterPathWide(const fs::path& path)
{
#ifdef _WIN32
    return path.wstring();
#else
    // POSIX names are bytes, usually UTF-8; a name that is not UTF-8 is shown byte for byte.
    const std::string& native = path.native();
    try {
        return Utf8ToWide(native);
    } catch (...) {
        return AnsiToWide(native);
    }
#endif
}

FILE* OpenRegisterFile(const fs::path& path, const char* mode)
{
#ifdef _WIN32
    // Widens each char by itself, which is enough for the plain ASCII modes that fopen takes, such
    // as "rb".
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool ReplaceFileKeepingBak(const fs::path& path, std::string_view bytes)
{
    if (path.empty() || DoesFolderExist(path)) return false;
    fs::path fresh = path;
    // Appends to the file name without a separator, where /= would name something inside a folder:
    // "a.dat" becomes "a.dat.new" beside the target.
    fresh += ".new";
    if (!WriteFileReplacing(fresh, bytes)) return false;
    RenameFileToBAKW(path.wstring().c_str());
    if (MoveFileReplacing(fresh, path)) return true;
    RemoveFile(fresh);
    return false;
}

bool AreValidRegisterSquares(const u8* squares)
{
    return std::all_of(squares, squares + 64, [](u8 code) { return IsValidFigureCode(code); });
}

std::string FormatPlacement(const u8* squares)
{
    // Value-initialized, since only the 64 squares are copied in and the other members need a
    // defined value.
    TChessboard board{};
    std::memcpy(board.Fields, squares, 64);
    char buffer[TChessboard::FenBufferSize];
    return board.WriteFENChars(buffer, true, 0);
}
