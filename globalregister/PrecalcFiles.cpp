/*
 * Works out where the data file of a position type lies and reads such files whole. A name is
 * built from the sub-register's own path if it has one, otherwise from a base folder, an optional
 * subfolder and the type's stem. The subfolder test goes through a cache shared by all threads and
 * guarded by one lock. Building a name does not tell whether the file exists; that is a separate
 * question.
 */
#include "globalregister/PrecalcFiles.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <new>
#include <string>

#include "platform/Files.h"
#include "platform/Sync.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionType.h"
#include "globalregister/PrecalcSettings.h"

namespace {

TPlatformLock FolderTestLock(4000);
// Keyed by the exact wide text of the folder name (case and separators as given): two spellings of one folder
// are two entries, each tested once.
std::map<std::wstring, bool>& FolderTestCache()
{
    // A local static is built at the first call, so the map is ready however early that call
    // comes.
    static std::map<std::wstring, bool> cache;
    return cache;
}

const char* KindExtension(PrecalcFileKind kind)
{
    switch (kind) {
    case PFK_LZ4: return ".lz4";
    case PFK_PACKED_LZW: return ".packed.lzw";
    case PFK_PACKED_LZ4: return ".packed.lz4";
    default: return "";
    }
}

bool EndsWith(const std::wstring& text, const std::string& tail)
{
    // Widening char by char is right for ASCII only, which the extensions are. An empty tail, that
    // of the plain kind, matches every text.
    const std::wstring wide(tail.begin(), tail.end());
    return text.size() >= wide.size() && text.compare(text.size() - wide.size(), wide.size(), wide) == 0;
}

} // namespace

std::filesystem::path BuildPrecalcFileName(const TGlobalSubregister& s, PrecalcFileKind kind, bool details, bool location1,
                                           const TPrecalcSettings& settings)
{
    const std::string extension = KindExtension(kind);
    if (!s.m_wsDataFilePath.empty()) {
        // An absolute data path replaces the program folder here, since operator/ drops its left
        // side then.
        std::filesystem::path path = settings.ProgramFolder / s.m_wsDataFilePath;
        if (EndsWith(path.wstring(), extension)) return path;
        // The type has one file of its own, of one kind. For another kind the suffix makes a
        // different name, so that the file is not taken for a format it does not have.
        path += "_SKIPTHIS";
        return path;
    }
    std::filesystem::path folder;
    if (s.IsCustom()) {
        folder = settings.ProgramFolder / "CustomPrecalc";
    } else {
        if (location1 && settings.PrecalcPath.empty()) return {};
        folder = location1 ? settings.PrecalcPath : settings.ProgramFolder / "Precalc";
        // The 2 stands for the kings, which the name leaves out: QRq gives "5pieces-pawns".
        const std::string sub = std::to_string(s.m_sPosType.size() + 2) + "pieces" + (s.m_bHasPawns ? "+pawns" : "-pawns");
        // The answer is cached, so a subfolder created after the first test is not noticed during
        // the run.
        if (GetCachedFileAttributes(folder / sub)) folder /= sub;
    }
    return folder / (PosTypeToFileStem(s.m_sPosType) + ".precalc" + (details ? ".details" : "") + extension);
}

std::filesystem::path BuildPackedFileName(const std::filesystem::path& source, bool lzw)
{
    // Built on the wide name: a folder with letters outside the system's code page would not survive a narrow
    // copy of it (the conversion fails), and the packed file would be written nowhere.
    const std::wstring extension = lzw ? L".packed.lzw" : L".packed.lz4";
    const std::wstring text = source.wstring();
    std::wstring lower = text;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = (wchar_t)(c - L'A' + L'a');
    if (lower.find(L".lz4") != std::wstring::npos) {
        // The last extension is exchanged: "QRq_.precalc.lz4" becomes "QRq_.precalc.packed.lzw". A
        // plain name keeps all it has and gets the extension appended.
        const size_t dot = text.rfind(L'.');
        return std::filesystem::path(text.substr(0, dot) + extension);
    }
    return std::filesystem::path(text + extension);
}

bool GetCachedFileAttributes(const std::filesystem::path& path)
{
    const std::wstring key = path.wstring();
    {
        // The lock is released before the file system is asked, so a slow disk does not hold up
        // other threads. Two threads may then test the same folder at once; both store their
        // answer.
        TPlatformLockGuard guard(FolderTestLock);
        const auto it = FolderTestCache().find(key);
        if (it != FolderTestCache().end()) return it->second;
    }
    std::error_code error;
    const bool folder = std::filesystem::is_directory(path, error);
    TPlatformLockGuard guard(FolderTestLock);
    FolderTestCache()[key] = folder;
    return folder;
}

bool IsExistingDataFile(const std::filesystem::path& path)
{
    if (path.empty()) return false;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool ReadWholeFile(const std::filesystem::path& path, std::unique_ptr<u8[]>& buffer, u64& capacity, u64& length)
{
    // The size is asked of the file opened for the read, so that both speak of the same file.
    std::FILE* file = OpenRegisterFile(path, "rb");
    if (!file) return false;
    u64 size = 0;
    if (!SizeOfOpenFile(file, size) || size < 1) {
        std::fclose(file);
        return false;
    }
    // A buffer that is large enough is reused. A larger one is allocated before the old one is
    // freed, so a failed allocation leaves the caller's data and capacity as they were, but both
    // exist for a moment.
    if (!buffer || capacity < size) {
        u8* grown = new (std::nothrow) u8[size + 16];
        if (!grown) {
            std::fclose(file);
            return false;
        }
        buffer.reset(grown);
        capacity = size + 16;
    }
    // Set before the read: after a short read the length already holds the file's size, and only
    // the result tells that the content is incomplete.
    length = size;
    const u64 read = std::fread(buffer.get(), 1, size, file);
    std::fclose(file);
    return read == size;
}
