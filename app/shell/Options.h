// The program's settings: the file "options.ini" in the program folder, section "chess".
// Every option is declared once in a table (key, kind, default, global); one generic reader and one generic
// writer serve them all. The globals carry the keys' names and are read by the engine without locks.
// Portable: part of the engine library.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// LanguageId lives with the language selector (app/TextUtils.h).
extern bool QuickMode;
extern bool WarningOnLichessDataRepetition;
extern uint16_t SchedulerLevels;  // the file's value plus one; 0 is off
extern bool CheckTempRegCoherency;
extern bool CustomScheduler;
extern uint16_t ObserverLevels;
extern int16_t LichessLevels;
extern uint8_t WarnAboutSecondInstanceOfProgram;
extern bool PromptHeuristics;
extern uint8_t MaxMemRatioForTempReg;
extern bool ClearRegisterOnStartSolving;
extern uint8_t MaxMemRatioForPrecalculatedData;
extern bool LetAnalyzeTheSameMoveInTwoThreads;
extern bool CommentCompatibilityMode;
extern bool ShowMainVariant;
extern bool UseMainVariantAsSortIndications;
extern bool LogMoves;
extern bool RegisterInfoLog;
extern bool TryRelaxSpecialHeuristicsLog;
extern uint8_t MinimizeToTray;
extern uint8_t AskForGlobalRegisterRecompression;
extern uint8_t UseDataPackedForRandomAccess;
extern bool GlobalRegisterForceDiskAccess;
extern std::wstring PrecalcPath;
extern bool AskIfSaveAfterDecompressAllToMem;
extern uint8_t MultithreadingLevels;
extern bool LogToFileTmpRegLoad;
extern bool CustomizedVersion;
extern bool EnableManualEngineControl;
extern bool ScalingWarningDismissed;

// Sizes derived from the memory ratios when the options are read (and when the options dialog applies them).
extern uint32_t TempRegMemoryQuotaMB;
extern uint32_t SchedulerMemoryQuotaMB;
extern uint64_t PrecalcMemoryQuotaBytes;
// Other names under which the same sizes are known.
inline uint32_t& TempRegBudgetMB = TempRegMemoryQuotaMB;
inline uint32_t& TempRegQuotaMB = TempRegMemoryQuotaMB;
inline uint64_t& PrecalcQuotaBytes = PrecalcMemoryQuotaBytes;

// Worker threads per multithreading level: not kept in the file; set at start from the processor count and
// changed only by the options dialog.
extern uint64_t ThreadsPerLevel;

// The folder of every relative file of the program (the current directory at start; never changed after).
// Empty means the current directory.
extern std::wstring ProgramFolder;
std::filesystem::path GetOptionsFilePath();

constexpr uint8_t kMaxPrecalcPathLength = 254;

// Reads every key (missing file, section or key: the default), computes the derived sizes, applies the
// recompression clamp and shows the two warnings through the user-notice hook.
void LoadOptions();
// Writes the keys that the options dialog saves, in their fixed order. Failures are ignored.
void SaveOptions();
// Writes one key with its current value (LanguageId, ScalingWarningDismissed and the like); false on failure.
bool WriteOptionValue(const wchar_t* key);
// Reads one integer key directly from the file (used before LoadOptions by a second instance).
int ReadOptionInt(const wchar_t* key, int defaultValue);
// Puts every option back to its default (tests, and the start of LoadOptions' reading).
void ResetOptionsToDefaults();

// Derived sizes as functions of a ratio (percent) and the physical memory in bytes.
uint32_t ComputeTempRegQuotaMB(unsigned ratio, uint64_t totalPhysicalBytes);
uint64_t ComputePrecalcQuotaBytes(unsigned ratio, uint64_t totalPhysicalBytes);
void RecomputeMemoryQuotas();

// Default thread settings from the processor counts: on at least 8 cores, or 6 cores with 12 logical
// processors, max(4, isqrt(cores)) threads on 2 levels; otherwise one thread per core and the file's levels.
struct TThreadDefaults {
    uint64_t threadsPerLevel;
    bool bForceTwoLevels;
};
TThreadDefaults ComputeThreadDefaults(uint64_t physicalCores, uint64_t logicalProcessors);
void ApplyDefaultThreadSettings(uint64_t physicalCores, uint64_t logicalProcessors);

// The declared options, for tests and the options dialog.
enum class TOptionRead : uint8_t { Flag, Number, NumberPlusOne, Text };
enum class TOptionWrite : uint8_t { Flag, Number, NumberMinusOne, WarnLevel, Text };
struct TOptionInfo {
    const wchar_t* key;
    TOptionRead read;
    TOptionWrite write;
    int defaultValue;
};
std::vector<TOptionInfo> GetOptionInfos();
std::span<const wchar_t* const> GetSavedOptionKeys();
// The value of an option as it would be written ("1", "20", a path), empty for an unknown key.
std::wstring FormatOptionValue(const wchar_t* key);

// Address of the online tablebase service, as the options dialog names it.
constexpr const wchar_t* kTablebaseServiceHost = L"tablebase.lichess.ovh";
