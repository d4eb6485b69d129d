/*
 * Binds the keys of the options file to global variables through one table, whose rows give the
 * key, the way to read it, the way to write it, the default and the target global. LoadOptions
 * walks the table in order, runs the checks attached to some rows as it goes, and derives the
 * memory quotas at the end. Writing goes by key name through the same rows, and SaveOptions covers
 * just the keys in SavedKeys. ProgramFolder has to be set before the first read or write, because
 * the file's path is built from it at every access.
 */
#include "app/shell/Options.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <type_traits>
#include <variant>

#include "app/LanguageTexts.h"
#include "app/TextUtils.h"
#include "app/shell/UserNotice.h"
#include "platform/IniFile.h"
#include "platform/System.h"

// These initial values repeat the table's defaults, so code that runs before LoadOptions sees the
// same settings as with an empty file. Change a default in both places.
bool QuickMode = true;
bool WarningOnLichessDataRepetition = false;
// The table's default of 5 plus one, as NumberPlusOne stores it.
uint16_t SchedulerLevels = 6;
bool CheckTempRegCoherency = true;
bool CustomScheduler = true;
uint16_t ObserverLevels = 0;
int16_t LichessLevels = 1;
uint8_t WarnAboutSecondInstanceOfProgram = 2;
bool PromptHeuristics = false;
uint8_t MaxMemRatioForTempReg = 20;
bool ClearRegisterOnStartSolving = true;
uint8_t MaxMemRatioForPrecalculatedData = 20;
bool LetAnalyzeTheSameMoveInTwoThreads = true;
bool CommentCompatibilityMode = false;
bool ShowMainVariant = true;
bool UseMainVariantAsSortIndications = false;
bool LogMoves = false;
bool RegisterInfoLog = false;
bool TryRelaxSpecialHeuristicsLog = false;
uint8_t MinimizeToTray = 2;
uint8_t AskForGlobalRegisterRecompression = 0;
uint8_t UseDataPackedForRandomAccess = 2;
bool GlobalRegisterForceDiskAccess = true;
std::wstring PrecalcPath;
bool AskIfSaveAfterDecompressAllToMem = false;
uint8_t MultithreadingLevels = 1;
bool LogToFileTmpRegLoad = true;
bool CustomizedVersion = false;
bool EnableManualEngineControl = false;
bool ScalingWarningDismissed = false;

// The three quotas stay zero until RecomputeMemoryQuotas runs.
uint32_t TempRegMemoryQuotaMB = 0;
uint32_t SchedulerMemoryQuotaMB = 0;
uint64_t PrecalcMemoryQuotaBytes = 0;

// Filled by a call during static initialisation, before main; ApplyDefaultThreadSettings replaces
// it later.
uint64_t ThreadsPerLevel = GetPhysicalCoreCount();
std::wstring ProgramFolder;

namespace {

constexpr const wchar_t* kSection = L"chess";

using TOptionTarget = std::variant<int*, bool*, uint8_t*, int16_t*, uint16_t*, std::wstring*>;

// Declared ahead because the table takes their addresses.
void ClampRecompressionSetting();
void WarnIfMovesLogIsOn();

// The kinds in info must suit the type of target: Text needs a std::wstring pointer, since
// std::get throws std::bad_variant_access on another one, and the numeric kinds need one of the
// integer or bool pointers.
struct TOptionDef {
    TOptionInfo info;
    TOptionTarget target;
    void (*afterRead)();  // a check that must run right after this key, before the next one is read
};

// In the order in which LoadOptions reads them.
const TOptionDef OptionTable[] = {
    {{L"LanguageId", TOptionRead::Number, TOptionWrite::Number, 1}, &LanguageId, nullptr},
    {{L"QuickMode", TOptionRead::Flag, TOptionWrite::Flag, 1}, &QuickMode, nullptr},
    {{L"WarningOnLichessDataRepetition", TOptionRead::Flag, TOptionWrite::Flag, 0}, &WarningOnLichessDataRepetition,
     nullptr},
    {{L"SchedulerLevels", TOptionRead::NumberPlusOne, TOptionWrite::NumberMinusOne, 5}, &SchedulerLevels, nullptr},
    {{L"CheckTempRegCoherency", TOptionRead::Flag, TOptionWrite::Flag, 1}, &CheckTempRegCoherency, nullptr},
    {{L"CustomScheduler", TOptionRead::Flag, TOptionWrite::Flag, 1}, &CustomScheduler, nullptr},
    {{L"ObserverLevels", TOptionRead::Number, TOptionWrite::Number, 0}, &ObserverLevels, nullptr},
    {{L"LichessLevels", TOptionRead::Number, TOptionWrite::Number, 1}, &LichessLevels, nullptr},
    {{L"WarnAboutSecondInstanceOfProgram", TOptionRead::Number, TOptionWrite::WarnLevel, 2},
     &WarnAboutSecondInstanceOfProgram, nullptr},
    {{L"PromptHeuristics", TOptionRead::Flag, TOptionWrite::Flag, 0}, &PromptHeuristics, nullptr},
    {{L"MaxMemRatioForTempReg", TOptionRead::Number, TOptionWrite::Number, 20}, &MaxMemRatioForTempReg, nullptr},
    {{L"ClearRegisterOnStartSolving", TOptionRead::Flag, TOptionWrite::Flag, 1}, &ClearRegisterOnStartSolving,
     nullptr},
    {{L"MaxMemRatioForPrecalculatedData", TOptionRead::Number, TOptionWrite::Number, 20},
     &MaxMemRatioForPrecalculatedData, nullptr},
    {{L"LetAnalyzeTheSameMoveInTwoThreads", TOptionRead::Flag, TOptionWrite::Flag, 1},
     &LetAnalyzeTheSameMoveInTwoThreads, nullptr},
    {{L"CommentCompatibilityMode", TOptionRead::Flag, TOptionWrite::Flag, 0}, &CommentCompatibilityMode, nullptr},
    {{L"ShowMainVariant", TOptionRead::Flag, TOptionWrite::Flag, 1}, &ShowMainVariant, nullptr},
    {{L"UseMainVariantAsSortIndications", TOptionRead::Flag, TOptionWrite::Flag, 0},
     &UseMainVariantAsSortIndications, nullptr},
    {{L"LogMoves", TOptionRead::Flag, TOptionWrite::Flag, 0}, &LogMoves, nullptr},
    {{L"RegisterInfoLog", TOptionRead::Flag, TOptionWrite::Flag, 0}, &RegisterInfoLog, nullptr},
    {{L"TryRelaxSpecialHeuristicsLog", TOptionRead::Flag, TOptionWrite::Flag, 0}, &TryRelaxSpecialHeuristicsLog,
     nullptr},
    {{L"MinimizeToTray", TOptionRead::Number, TOptionWrite::Number, 2}, &MinimizeToTray, nullptr},
    {{L"AskForGlobalRegisterRecompression", TOptionRead::Number, TOptionWrite::Number, 0},
     &AskForGlobalRegisterRecompression, nullptr},
    {{L"UseDataPackedForRandomAccess", TOptionRead::Number, TOptionWrite::Number, 2}, &UseDataPackedForRandomAccess,
     ClampRecompressionSetting},
    {{L"GlobalRegisterForceDiskAccess", TOptionRead::Flag, TOptionWrite::Flag, 1}, &GlobalRegisterForceDiskAccess,
     nullptr},
    {{L"PrecalcPath", TOptionRead::Text, TOptionWrite::Text, 0}, &PrecalcPath, nullptr},
    {{L"AskIfSaveAfterDecompressAllToMem", TOptionRead::Flag, TOptionWrite::Flag, 0},
     &AskIfSaveAfterDecompressAllToMem, WarnIfMovesLogIsOn},
    {{L"MultithreadingLevels", TOptionRead::Flag, TOptionWrite::Number, 1}, &MultithreadingLevels, nullptr},
    {{L"LogToFileTmpRegLoad", TOptionRead::Flag, TOptionWrite::Flag, 1}, &LogToFileTmpRegLoad, nullptr},
    {{L"CustomizedVersion", TOptionRead::Flag, TOptionWrite::Flag, 0}, &CustomizedVersion, nullptr},
    {{L"EnableManualEngineControl", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EnableManualEngineControl, nullptr},
    {{L"ScalingWarningDismissed", TOptionRead::Flag, TOptionWrite::Flag, 0}, &ScalingWarningDismissed, nullptr},
};
// A new row needs this count raised. The check does not cover SavedKeys: a key missing there is
// not written by SaveOptions, and a misspelt one is skipped without notice.
static_assert(std::size(OptionTable) == 31, "the options file has thirty-one keys");

// The keys that SaveOptions writes, in the order it writes them.
constexpr const wchar_t* SavedKeys[] = {
    L"QuickMode",
    L"SchedulerLevels",
    L"CustomScheduler",
    L"ObserverLevels",
    L"LichessLevels",
    L"WarnAboutSecondInstanceOfProgram",
    L"PromptHeuristics",
    L"MaxMemRatioForTempReg",
    L"ClearRegisterOnStartSolving",
    L"GlobalRegisterForceDiskAccess",
    L"MaxMemRatioForPrecalculatedData",
    L"CommentCompatibilityMode",
    L"ShowMainVariant",
    L"UseMainVariantAsSortIndications",
    L"LogMoves",
    L"LetAnalyzeTheSameMoveInTwoThreads",
    L"RegisterInfoLog",
    L"TryRelaxSpecialHeuristicsLog",
    L"MinimizeToTray",
    L"MultithreadingLevels",
    L"EnableManualEngineControl",
};

// Linear, case-sensitive search. The result points into the constant table, so it stays valid for
// the whole run; an unknown key gives null, which callers must test.
const TOptionDef* FindOption(const wchar_t* key)
{
    for (const TOptionDef& def : OptionTable)
        if (std::wcscmp(def.info.key, key) == 0) return &def;
    return nullptr;
}

// Stores an integer into the global, keeping only the bits of its width (ratios above 255 wrap, as documented).
void StoreNumber(const TOptionTarget& target, int value)
{
    std::visit(
        [value](auto* global) {
            using T = std::remove_pointer_t<decltype(global)>;
            // The choice is made at compile time, because the integer conversion in the last
            // branch would not compile for a string. For a uint8_t target that conversion turns
            // 300 into 44.
            if constexpr (std::is_same_v<T, std::wstring>) {
                // Text options are not numbers.
            } else if constexpr (std::is_same_v<T, bool>) {
                *global = value != 0;
            } else {
                *global = static_cast<T>(value);
            }
        },
        target);
}

// The value as the file shows it; 16-bit values are written as signed numbers.
int LoadNumber(const TOptionTarget& target)
{
    return std::visit(
        [](auto* global) -> int {
            using T = std::remove_pointer_t<decltype(global)>;
            // A uint16_t holding 65535 comes back as -1, while uint8_t values stay within 0 to
            // 255.
            if constexpr (std::is_same_v<T, std::wstring>) return 0;
            else if constexpr (std::is_same_v<T, uint16_t>) return static_cast<int16_t>(*global);
            else return static_cast<int>(*global);
        },
        target);
}

void ReadOption(const TOptionDef& def)
{
    const std::filesystem::path file = GetOptionsFilePath();
    switch (def.info.read) {
    case TOptionRead::Text: {
        std::wstring* text = std::get<std::wstring*>(def.target);
        // Cleared first, so a missing key leaves the path empty instead of keeping the one from an
        // earlier load.
        text->clear();
        std::wstring value = ReadIniString(file, kSection, def.info.key, L"");
        // Longer paths are cut to 254 characters without a message.
        if (value.size() > kMaxPrecalcPathLength) value.resize(kMaxPrecalcPathLength);
        if (!value.empty()) *text = value;
        break;
    }
    case TOptionRead::Flag:
        StoreNumber(def.target, ReadIniInt(file, kSection, def.info.key, def.info.defaultValue) != 0 ? 1 : 0);
        break;
    case TOptionRead::Number:
        StoreNumber(def.target, ReadIniInt(file, kSection, def.info.key, def.info.defaultValue));
        break;
    case TOptionRead::NumberPlusOne: {
        const int value = ReadIniInt(file, kSection, def.info.key, def.info.defaultValue);
        // Adding one to INT32_MAX would overflow a signed int, which is undefined, so that value
        // passes unchanged. Normally 5 in the file becomes 6, and -1 becomes 0, which is off.
        StoreNumber(def.target, value == INT32_MAX ? value : value + 1);
        break;
    }
    }
}

std::wstring FormatOption(const TOptionDef& def)
{
    switch (def.info.write) {
    case TOptionWrite::Text: return *std::get<std::wstring*>(def.target);
    case TOptionWrite::Flag: return LoadNumber(def.target) != 0 ? L"1" : L"0";
    case TOptionWrite::Number: return IntToWString(LoadNumber(def.target));
    case TOptionWrite::NumberMinusOne: {
        // SchedulerLevels is held as the file's value plus one; the file gets the 16-bit signed value back.
        const int held = LoadNumber(def.target);
        // The subtraction undoes the plus one of reading: 6 gives 5 and 0 gives -1. Going through
        // uint16_t first matters at the edge: 32768 is loaded as -32768, becomes 32768 again, and
        // is written as 32767, the number it was read from.
        return IntToWString(static_cast<int16_t>(static_cast<uint16_t>(held) - 1));
    }
    case TOptionWrite::WarnLevel: {
        const int level = LoadNumber(def.target);
        // The cap applies only to the text written; the global keeps its value. A level of 7 is
        // written as 2, while 0 and 1 stay as they are.
        return IntToWString(level > 2 ? 2 : level);
    }
    }
    return std::wstring();
}

void ShowOptionsWarning(TMsg text)
{
    // These warnings exist in Polish and English only; the Ukrainian caption goes with the English text.
    ShowUserNotice(Tr(TMsg::CaptionWarning), Tr(text));
}

// Hangs on the row of UseDataPackedForRandomAccess, the later of the two keys, so both values are
// fresh when compared. With 2 asked for and 1 packed, the user sees the warning and the setting
// drops to 1. Only the global changes here, not the file.
void ClampRecompressionSetting()
{
    if (AskForGlobalRegisterRecompression > UseDataPackedForRandomAccess) {
        ShowOptionsWarning(TMsg::RecompressionClamped);
        AskForGlobalRegisterRecompression = UseDataPackedForRandomAccess;
    }
}

// Its row comes after that of LogMoves, so it tests the value just read; moving the row above
// LogMoves would test the old one.
void WarnIfMovesLogIsOn()
{
    if (LogMoves) ShowOptionsWarning(TMsg::MovesLogSwitchedOn);
}

uint64_t IntegerSquareRoot(uint64_t value)
{
    // A double holds integers exactly only up to 53 bits, so the estimate can be slightly off for
    // large values; the loops then step it to the rounded-down root. For 24 the result is 4.
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

}  // namespace

std::filesystem::path GetOptionsFilePath()
{
    // The bare name is relative, so it resolves against the current directory at the moment of
    // each access.
    if (ProgramFolder.empty()) return std::filesystem::path(L"options.ini");
    return std::filesystem::path(ProgramFolder) / L"options.ini";
}

// Touches only the globals: the file stays as it is, the row checks do not run, and the quotas
// keep their old sizes until RecomputeMemoryQuotas is called.
void ResetOptionsToDefaults()
{
    for (const TOptionDef& def : OptionTable) {
        if (def.info.read == TOptionRead::Text) {
            std::get<std::wstring*>(def.target)->clear();
        } else {
            const int value = def.info.defaultValue;
            StoreNumber(def.target, def.info.read == TOptionRead::NumberPlusOne ? value + 1 : value);
        }
    }
}

// Needs no reset beforehand, since each read falls back to the row's own default.
void LoadOptions()
{
    for (const TOptionDef& def : OptionTable) {
        ReadOption(def);
        if (def.afterRead) def.afterRead();
    }
    // Has to follow the loop, because the quotas depend on two ratios read in it.
    RecomputeMemoryQuotas();
}

// A failed write does not stop the keys after it. Keys outside the list, such as PrecalcPath, are
// left untouched in the file.
void SaveOptions()
{
    for (const wchar_t* key : SavedKeys) WriteOptionValue(key);
}

bool WriteOptionValue(const wchar_t* key)
{
    const TOptionDef* def = FindOption(key);
    if (!def) return false;
    return WriteIniString(GetOptionsFilePath(), kSection, def->info.key, FormatOption(*def));
}

// Bypasses the table, so the caller gets the file's raw number: for SchedulerLevels that is 5
// where the global would hold 6. The default is the caller's, not the row's.
int ReadOptionInt(const wchar_t* key, int defaultValue)
{
    return ReadIniInt(GetOptionsFilePath(), kSection, key, defaultValue);
}

uint32_t ComputeTempRegQuotaMB(unsigned ratio, uint64_t totalPhysicalBytes)
{
    // Bytes become whole megabytes before the percentage is taken, and the division rounds down:
    // 16 GiB is 16384 MB, and 20 percent of it gives 3276.
    return static_cast<uint32_t>((totalPhysicalBytes >> 20) * ratio / 100);
}

uint64_t ComputePrecalcQuotaBytes(unsigned ratio, uint64_t totalPhysicalBytes)
{
    // Multiplying before dividing keeps the precision; the 64-bit type of the byte count carries
    // the product.
    return ratio * totalPhysicalBytes / 100;
}

void RecomputeMemoryQuotas()
{
    TempRegMemoryQuotaMB = ComputeTempRegQuotaMB(MaxMemRatioForTempReg, GetTotalPhysicalMemory());
    // The scheduler's share is a fixed 20 percent and does not follow MaxMemRatioForTempReg.
    SchedulerMemoryQuotaMB = ComputeTempRegQuotaMB(20, GetTotalPhysicalMemory());
    PrecalcMemoryQuotaBytes = ComputePrecalcQuotaBytes(MaxMemRatioForPrecalculatedData, GetTotalPhysicalMemory());
}

TThreadDefaults ComputeThreadDefaults(uint64_t physicalCores, uint64_t logicalProcessors)
{
    // The floor of 4 decides for small counts: 8 cores have a root of 2 but get 4 threads, and 25
    // cores are the first to get 5. Six cores with 12 logical processors also get 4, while six
    // with 6 fall through and get 6.
    if (physicalCores >= 8 || (physicalCores >= 6 && logicalProcessors >= 12))
        return TThreadDefaults{std::max<uint64_t>(4, IntegerSquareRoot(physicalCores)), true};
    return TThreadDefaults{physicalCores, false};
}

// Call it after LoadOptions, which assigns MultithreadingLevels from the file and would undo the
// two levels set here. On smaller machines the level count is left alone.
void ApplyDefaultThreadSettings(uint64_t physicalCores, uint64_t logicalProcessors)
{
    const TThreadDefaults defaults = ComputeThreadDefaults(physicalCores, logicalProcessors);
    ThreadsPerLevel = defaults.threadsPerLevel;
    if (defaults.bForceTwoLevels) MultithreadingLevels = 2;
}

std::vector<TOptionInfo> GetOptionInfos()
{
    std::vector<TOptionInfo> infos;
    for (const TOptionDef& def : OptionTable) infos.push_back(def.info);
    return infos;
}

// The span views a constant static array, so it never dangles.
std::span<const wchar_t* const> GetSavedOptionKeys() { return SavedKeys; }

// Gives the file's form, not the held one: SchedulerLevels held as 6 yields "5".
std::wstring FormatOptionValue(const wchar_t* key)
{
    const TOptionDef* def = FindOption(key);
    return def ? FormatOption(*def) : std::wstring();
}
