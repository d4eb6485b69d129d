// TEngineSettings: every setting of the program in one record, with its default.
//
// The engine reads it (register quotas, thread counts, logs, quick mode); the options file ("options.ini",
// platform/Options.h) loads it at start and the options dialog changes and saves it. The dialog runs on the GUI
// thread while solves run, so every value a solve reads is atomic; the two texts are set before any solve
// starts (PrecalcPath at start, ProgramFolder once) and are never written afterwards.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/HttpClient.h"

// The online tablebase client's connection: set once at start (the options file's "TablebaseService", the
// service's host, and whether another instance runs) before any look-up; tests set it directly.
struct TTablebaseSettings {
    THttpTarget Service{"http", "tablebase.lichess.ovh", 80};
    // Another instance of the program runs: the cache files are read but never written.
    bool IsSecondInstance = false;
    // Bounds of one request; the engine waits for the request slot far shorter than this (about 1.5 s).
    THttpLimits Limits{4000, 8000, 256 * 1024};
};

constexpr uint32_t DefaultCheckingLineNodes = 4000000;

struct TEngineSettings {
    std::atomic<bool> QuickMode{true};
    std::atomic<bool> WarningOnLichessDataRepetition{false};
    std::atomic<uint16_t> SchedulerLevels{6};  // the file's value plus one; 0 is off
    std::atomic<bool> CheckTempRegCoherency{true};
    std::atomic<bool> CustomScheduler{true};
    std::atomic<uint16_t> ObserverLevels{0};
    std::atomic<int16_t> LichessLevels{1};
    std::atomic<uint8_t> WarnAboutSecondInstanceOfProgram{2};
    std::atomic<bool> PromptHeuristics{false};
    // The next position solved asks for its special heuristics once, as PromptHeuristics does (then cleared).
    std::atomic<bool> PromptHeuristicsOnce{false};
    std::atomic<uint8_t> MaxMemRatioForTempReg{20};
    std::atomic<bool> ClearRegisterOnStartSolving{true};
    std::atomic<uint8_t> MaxMemRatioForPrecalculatedData{20};
    std::atomic<bool> LetAnalyzeTheSameMoveInTwoThreads{true};
    std::atomic<bool> CommentCompatibilityMode{false};
    std::atomic<bool> ShowMainVariant{true};
    std::atomic<bool> UseMainVariantAsSortIndications{false};
    std::atomic<bool> LogMoves{false};
    std::atomic<bool> RegisterInfoLog{false};
    std::atomic<bool> TryRelaxSpecialHeuristicsLog{false};
    std::atomic<uint8_t> MinimizeToTray{2};
    std::atomic<uint8_t> AskForGlobalRegisterRecompression{0};
    std::atomic<uint8_t> UseDataPackedForRandomAccess{2};
    std::atomic<bool> GlobalRegisterForceDiskAccess{true};
    std::wstring PrecalcPath;
    std::atomic<bool> AskIfSaveAfterDecompressAllToMem{false};
    std::atomic<uint8_t> MultithreadingLevels{1};
    std::atomic<bool> LogToFileTmpRegLoad{true};
    std::atomic<bool> CustomizedVersion{false};
    std::atomic<bool> EnableManualEngineControl{false};
    std::atomic<bool> ScalingWarningDismissed{false};
    // The most moves the checking-line search of the first moves may make before the root analysis
    // (search/shortsearches/CheckingMateSearch.h); a short problem gets less. 0 leaves the search out. Not kept
    // in the file: tests and benchmarks set it.
    std::atomic<uint32_t> CheckingLineNodes{DefaultCheckingLineNodes};
    // Seconds a solve from the window may search before it is stopped; all ones is no limit. Not kept in the
    // file: a batch of quick runs sets it for its length.
    std::atomic<uint32_t> SolvingTimeBudgetSeconds{0xFFFFFFFFu};

    // Sizes derived from the memory ratios when the options are read and when the options dialog applies them.
    std::atomic<uint32_t> TempRegMemoryQuotaMB{0};
    std::atomic<uint32_t> SchedulerMemoryQuotaMB{0};
    std::atomic<uint64_t> PrecalcMemoryQuotaBytes{0};
    // The budget of precalculated data that the header of the problem being solved sets (GLOBREGMB, NOGLOBREG):
    // while its run lasts it stands in place of PrecalcMemoryQuotaBytes, 0 included. NoRunPrecalcQuota: none.
    static constexpr uint64_t NoRunPrecalcQuota = ~0ull;
    std::atomic<uint64_t> RunPrecalcQuotaBytes{NoRunPrecalcQuota};

    // Worker threads per multithreading level: not kept in the file; set at start from the processor count and
    // changed only by the options dialog.
    std::atomic<uint64_t> ThreadsPerLevel{1};

    TTablebaseSettings Tablebase;

    // The folder of every relative file of the program (the current directory at start; never changed after).
    // Empty means the current directory.
    std::wstring ProgramFolder;
};

extern TEngineSettings EngineSettings;

constexpr uint8_t kMaxPrecalcPathLength = 254;

// Derived sizes as functions of a ratio (percent) and the physical memory in bytes.
uint32_t ComputeTempRegQuotaMB(unsigned ratio, uint64_t totalPhysicalBytes);
uint64_t ComputePrecalcQuotaBytes(unsigned ratio, uint64_t totalPhysicalBytes);
// Sets the derived sizes from the ratios and this machine's physical memory.
void RecomputeMemoryQuotas();

// Default thread settings from the processor counts: on at least 8 cores, or 6 cores with 12 logical
// processors, max(4, isqrt(cores)) threads on 2 levels; otherwise one thread per core and the file's levels.
struct TThreadDefaults {
    uint64_t threadsPerLevel;
    bool bForceTwoLevels;
};
TThreadDefaults ComputeThreadDefaults(uint64_t physicalCores, uint64_t logicalProcessors);
// The threads per level and the multithreading levels a machine of these processor counts runs with, the
// options file having given `fileLevels`: what ApplyDefaultThreadSettings sets, and what kvbench solves with
// for a thread count given as the machine's cores.
struct TThreadSettings {
    uint64_t threadsPerLevel;
    uint8_t levels;
};
TThreadSettings DeriveThreadSettings(uint64_t physicalCores, uint64_t logicalProcessors, uint8_t fileLevels);
void ApplyDefaultThreadSettings(uint64_t physicalCores, uint64_t logicalProcessors);

