// Facts about the machine and the process: processor counts, physical memory, clocks, ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// Physical cores that this process may run on; the logical count when the platform does not tell.
// Never more than GetLogicalProcessorCount().
uint32_t GetPhysicalCoreCount();
// Logical processors (hardware threads) that this process may run on; at least 1.
uint32_t GetLogicalProcessorCount();

struct TMemoryStatus {
    uint64_t TotalPhysicalBytes = 0;
    uint64_t AvailablePhysicalBytes = 0;
};

// Zeros when the platform cannot tell.
TMemoryStatus GetMemoryStatus();
// Asked of the system once per run: the memory of the machine does not change while the program runs, and
// every register asks for it when it is made.
uint64_t GetTotalPhysicalMemory();
inline uint64_t GetAvailablePhysicalMemory() { return GetMemoryStatus().AvailablePhysicalBytes; }

// Local time as "%Y-%m-%d %H:%M:%S", the stamp of every log line.
std::string FormatLocalTimeNow();
// The current local calendar time (takes no memory, so it may run while an exception unwinds).
void GetLocalTimeNow(std::tm& out);
// "<local time>, <process id>: ", the prefix of a line of the program log.
std::string MakeLogLinePrefix();
uint32_t GetOwnProcessId();
// Ends the process at once with `exitCode` after flushing the C streams: no exit handlers, no static
// destructors, no library detach. For programs whose work is done and written out (the test programs).
[[noreturn]] void EndProcessNow(int exitCode);

// Lines for the program log from code below the shell that keeps the log: the shell installs the writer
// before main (app/program/ProgramLogInstall.cpp); without one the line is dropped. The hook takes the text
// after the line's prefix. Returns the hook installed before.
using TProgramLogHook = void (*)(const char* text);
TProgramLogHook SetProgramLogHook(TProgramLogHook hook);
void WriteProgramLogLine(const char* text);

// Milliseconds since an arbitrary fixed point (system start); never goes backwards, never wraps.
uint64_t GetTickCountMs();

// Bytes of the process resident in memory (its working set); 0 when the platform cannot tell.
uint64_t GetProcessWorkingSetBytes();

// A zeroed block of memory for a large table read at random places. On Linux a block of at least one huge page
// (2 MB) is mapped on huge-page bounds and the system is asked to back it with huge pages, so that a look-up
// seldom misses the address translation; elsewhere, and for smaller blocks, it comes from the C allocator.
// Null when there is no memory. Freed by FreeZeroedTableBlock with the same size.
void* AllocateZeroedTableBlock(size_t bytes);
void FreeZeroedTableBlock(void* block, size_t bytes);
