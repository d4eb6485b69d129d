#include "platform/System.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

using TGetLogicalProcessorInformation = BOOL(WINAPI*)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);

// 0 when the cores cannot be counted; the caller then counts logical processors as cores.
uint32_t CountPhysicalCores()
{
    // Looked up at run time: a kernel32 without the call gives the fallback rather than a program that does not
    // start at all.
    const HMODULE kernel = GetModuleHandleW(L"kernel32");
    const FARPROC proc = kernel ? GetProcAddress(kernel, "GetLogicalProcessorInformation") : nullptr;
    if (!proc)
        return 0;
    const auto getInformation = reinterpret_cast<TGetLogicalProcessorInformation>(reinterpret_cast<void*>(proc));
    DWORD length = 0;
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> records;
    // Asked with no buffer first; while the buffer is too small (the system may add records meanwhile), a
    // buffer of the size asked for and another call.
    while (!getInformation(records.empty() ? nullptr : records.data(), &length)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0)
            return 0;
        try {
            records.assign(length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1, SYSTEM_LOGICAL_PROCESSOR_INFORMATION{});
        } catch (const std::bad_alloc&) {
            return 0;
        }
        length = static_cast<DWORD>(records.size() * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    }
    if (length < sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION))
        return 0;
    size_t count = length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
    uint32_t cores = 0;
    for (size_t i = 0; i < count; ++i)
        if (records[i].Relationship == RelationProcessorCore)
            ++cores;
    return cores;
}

} // namespace

uint32_t GetLogicalProcessorCount()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::max<uint32_t>(info.dwNumberOfProcessors, 1);
}

TMemoryStatus GetMemoryStatus()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return {};
    return {status.ullTotalPhys, status.ullAvailPhys};
}

std::string FormatLocalTimeNow()
{
    SYSTEMTIME time;
    GetLocalTime(&time);
    char text[32];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

uint32_t GetOwnProcessId()
{
    return GetCurrentProcessId();
}

void EndProcessNow(int exitCode)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    std::_Exit(exitCode);
}

uint64_t GetTickCountMs()
{
    return GetTickCount64();
}

uint64_t GetProcessWorkingSetBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
    return counters.WorkingSetSize;
}

#else

namespace {

// The processors this process may run on, as the system numbers them (what nproc counts).
std::vector<int> GetAllowedProcessors()
{
    std::vector<int> processors;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                processors.push_back(i);
    }
    return processors;
}

bool ReadNumberFile(const std::string& path, long& value)
{
    std::ifstream file(path);
    return static_cast<bool>(file >> value);
}

// The (package, core) of a processor, from sysfs. Where a processor sits does not change while the program
// runs, so each one is read once: every problem the program makes asks for the cores again, and on a machine
// of many processors the files took most of the time of making one.
bool ReadProcessorCore(int cpu, std::pair<long, long>& core)
{
    static std::mutex lock;
    static std::map<int, std::pair<long, long>> known;
    std::lock_guard guard(lock);
    const auto it = known.find(cpu);
    if (it != known.end()) {
        core = it->second;
        return true;
    }
    std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    if (!ReadNumberFile(base + "physical_package_id", core.first) || !ReadNumberFile(base + "core_id", core.second))
        return false;
    known.emplace(cpu, core);
    return true;
}

// Distinct (package, core) pairs among the allowed processors, from sysfs.
uint32_t CountCoresFromSysfs(const std::vector<int>& processors)
{
    std::set<std::pair<long, long>> cores;
    for (int cpu : processors) {
        std::pair<long, long> core;
        if (!ReadProcessorCore(cpu, core))
            return 0;
        cores.insert(core);
    }
    return static_cast<uint32_t>(cores.size());
}

// The same from /proc/cpuinfo, whose records give "processor", "physical id" and "core id".
uint32_t CountCoresFromCpuinfo(const std::vector<int>& processors)
{
    std::ifstream file("/proc/cpuinfo");
    std::set<std::pair<long, long>> cores;
    long processor = -1;
    long package = -1;
    long core = -1;
    auto flush = [&] {
        if (processor >= 0 && core >= 0 && std::find(processors.begin(), processors.end(), processor) != processors.end())
            cores.emplace(package, core);
        processor = package = core = -1;
    };
    std::string line;
    while (std::getline(file, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) {
            flush();
            continue;
        }
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        long value = std::strtol(line.c_str() + colon + 1, nullptr, 10);
        if (key == "processor")
            processor = value;
        else if (key == "physical id")
            package = value;
        else if (key == "core id")
            core = value;
    }
    flush();
    return static_cast<uint32_t>(cores.size());
}

uint32_t CountPhysicalCores()
{
    std::vector<int> processors = GetAllowedProcessors();
    if (processors.empty())
        return 0;
    uint32_t cores = CountCoresFromSysfs(processors);
    return cores ? cores : CountCoresFromCpuinfo(processors);
}

uint64_t ReadMeminfoBytes(const std::string& text, const char* key)
{
    auto at = text.find(key);
    if (at == std::string::npos)
        return 0;
    // Values are given in kB.
    return std::strtoull(text.c_str() + at + std::char_traits<char>::length(key), nullptr, 10) * 1024;
}

} // namespace

uint32_t GetLogicalProcessorCount()
{
    size_t allowed = GetAllowedProcessors().size();
    if (allowed)
        return static_cast<uint32_t>(allowed);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<uint32_t>(online) : 1;
}

TMemoryStatus GetMemoryStatus()
{
    std::ifstream file("/proc/meminfo");
    std::stringstream text;
    text << file.rdbuf();
    TMemoryStatus status{ReadMeminfoBytes(text.str(), "\nMemTotal:"), ReadMeminfoBytes(text.str(), "\nMemAvailable:")};
    if (status.TotalPhysicalBytes == 0)
        status.TotalPhysicalBytes = ReadMeminfoBytes(text.str(), "MemTotal:");
    long page = sysconf(_SC_PAGESIZE);
    if (status.TotalPhysicalBytes == 0 && page > 0)
        status.TotalPhysicalBytes = static_cast<uint64_t>(std::max(sysconf(_SC_PHYS_PAGES), 0L)) * page;
    if (status.AvailablePhysicalBytes == 0 && page > 0)
        status.AvailablePhysicalBytes = static_cast<uint64_t>(std::max(sysconf(_SC_AVPHYS_PAGES), 0L)) * page;
    return status;
}

std::string FormatLocalTimeNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

uint32_t GetOwnProcessId()
{
    return static_cast<uint32_t>(getpid());
}

void EndProcessNow(int exitCode)
{
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

uint64_t GetTickCountMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

uint64_t GetProcessWorkingSetBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

#endif

uint64_t GetTotalPhysicalMemory()
{
    static const uint64_t total = GetMemoryStatus().TotalPhysicalBytes;
    return total;
}

uint32_t GetPhysicalCoreCount()
{
    uint32_t logical = GetLogicalProcessorCount();
    // With fewer than two processors there are no cores to tell apart.
    if (logical < 2)
        return logical;
    uint32_t physical = CountPhysicalCores();
    return physical == 0 ? logical : physical;
}

std::string MakeLogLinePrefix()
{
    return FormatLocalTimeNow() + ", " + std::to_string(GetOwnProcessId()) + ": ";
}

namespace {
std::atomic<TProgramLogHook> ProgramLogHook{nullptr};
}  // namespace

TProgramLogHook SetProgramLogHook(TProgramLogHook hook) { return ProgramLogHook.exchange(hook); }

void WriteProgramLogLine(const char* text)
{
    if (const TProgramLogHook hook = ProgramLogHook.load()) hook(text);
}

void GetLocalTimeNow(std::tm& out)
{
    const std::time_t now = std::time(nullptr);
#ifdef _WIN32
    localtime_s(&out, &now);
#else
    localtime_r(&now, &out);
#endif
}

#if defined(__linux__)
namespace {
constexpr size_t HugePageBytes = size_t(2) << 20;
}  // namespace

void* AllocateZeroedTableBlock(size_t bytes)
{
    if (bytes < HugePageBytes) return std::calloc(bytes, 1);
    // Mapped with one huge page more than asked, so that a huge-page bound lies inside; the parts before and
    // after the aligned block are given back. Mapped memory is zero until written.
    const size_t mapped = bytes + HugePageBytes;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + HugePageBytes - 1) & ~(uintptr_t)(HugePageBytes - 1);
    if (aligned > start) munmap(p, aligned - start);
    const size_t tail = start + mapped - (aligned + bytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeZeroedTableBlock(void* block, size_t bytes)
{
    if (!block) return;
    if (bytes < HugePageBytes) std::free(block);
    else munmap(block, bytes);
}
#else
// Windows gives large pages only to a process that holds the right to lock memory, which a user's seldom does.
void* AllocateZeroedTableBlock(size_t bytes) { return std::calloc(bytes, 1); }
void FreeZeroedTableBlock(void* block, size_t) { std::free(block); }
#endif
