#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "platform/UserNotice.h"
#include "temporaryregister/RegisterHooks.h"
#include "tablebase/TablebaseCacheFile.h"

namespace {

namespace fs = std::filesystem;

fs::path& Folder()
{
    static fs::path folder;
    return folder;
}

void QuietNotice(const std::wstring&, const std::wstring&) {}
void QuietRegisterMessage(const std::wstring&, const std::wstring&, TRegisterMessageIcon, bool) {}
void QuietTablebaseMessage(TTablebaseMessageOwner, const std::string&, const std::string&) {}

// A folder in memory where the machine has one: the readers' files are written, flushed and read again on every
// run, which on a disk costs far more than the reading itself.
fs::path ScratchParent()
{
    std::error_code error;
    const fs::path memory = "/dev/shm";
    if (fs::is_directory(memory, error)) {
        const fs::path probe = memory / ("kvfuzz_probe_" + std::to_string(GetOwnProcessId()));
        if (fs::create_directory(probe, error)) {
            fs::remove(probe, error);
            return memory;
        }
    }
    return fs::temp_directory_path();
}

// The folders of runs that ended without their clean-up (a finding aborts the process): in memory they would
// stay until the machine restarts.
void RemoveStaleFolders(const fs::path& parent)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("kvfuzz_", 0) != 0) continue;
        const std::string pid = name.substr(7);
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (!fs::exists(fs::path("/proc") / pid, error)) fs::remove_all(entry.path(), error);
    }
}

void RemoveFolder()
{
    std::error_code error;
    fs::current_path(fs::temp_directory_path(), error);
    fs::remove_all(Folder(), error);
}

} // namespace

void FuzzSetUp()
{
    if (!Folder().empty()) return;
    const fs::path parent = ScratchParent();
    RemoveStaleFolders(parent);
    Folder() = parent / ("kvfuzz_" + std::to_string(GetOwnProcessId()));
    std::error_code error;
    fs::remove_all(Folder(), error);
    fs::create_directories(Folder());
    fs::current_path(Folder());
    std::atexit(RemoveFolder);
    EngineSettings.ProgramFolder = Folder().wstring();
    // The readers report progress on the standard output; libFuzzer speaks on the error stream.
    if (!std::freopen("/dev/null", "w", stdout)) FuzzFail("silencing the standard output", __FILE__, __LINE__);
    SetUserNoticeHook(QuietNotice);
    RegisterMessageHook.store(QuietRegisterMessage);
    SetTablebaseMessageHook(QuietTablebaseMessage);
}

const fs::path& FuzzFolder() { return Folder(); }

bool TryWriteFuzzFile(const fs::path& path, std::string_view bytes)
{
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    out.close();
    return out.good();
}

void WriteFuzzFile(const fs::path& path, std::string_view bytes)
{
    if (!TryWriteFuzzFile(path, bytes)) FuzzFail("writing the input file", __FILE__, __LINE__);
}

std::string ReadFuzzFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ClearFuzzFolder()
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder(), error)) fs::remove_all(entry.path(), error);
}

void FuzzFail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
    // abort() skips the clean-up at exit; libFuzzer writes the input from memory, not from this folder.
    RemoveFolder();
    std::abort();
}
