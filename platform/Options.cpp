/*
 * Moves settings between the options file and the global variables that hold them, driven by one
 * table that ties a key to its conversions, default and target. Loading walks the table in order,
 * converts and stores each value, runs the check attached to a row, and recomputes the memory
 * quotas at the end. Saving goes the other way: it looks keys up in the same table, formats the
 * current values and writes them. Row order matters, because the checks compare settings that
 * earlier rows must already have loaded, and because warnings use the language read by the first
 * row.
 */
#include "platform/Options.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "platform/UserNotice.h"
#include "platform/IniFile.h"
#include "platform/System.h"

namespace {

constexpr const wchar_t* kSection = L"chess";

using TOptionTarget = std::variant<std::atomic<int>*, std::atomic<bool>*, std::atomic<uint8_t>*, std::atomic<int16_t>*,
                                   std::atomic<uint16_t>*, std::wstring*>;

// Declared ahead of the table because its rows store the addresses of these functions, while their
// bodies follow further down.
void ClampRecompressionSetting();
void WarnIfMovesLogIsOn();

// The target points to a global and does not own it. Its variant alternative must suit the read
// and write kinds: Text needs a std::wstring target, or std::get throws std::bad_variant_access,
// and the numeric kinds need an atomic, or the number is dropped.
struct TOptionDef {
    TOptionInfo info;
    TOptionTarget target;
    void (*afterRead)();  // a check that must run right after this key, before the next one is read
};

// In the order in which LoadOptions reads them.
const TOptionDef OptionTable[] = {
    {{L"LanguageId", TOptionRead::Number, TOptionWrite::Number, 1}, &LanguageId, nullptr},
    {{L"QuickMode", TOptionRead::Flag, TOptionWrite::Flag, 1}, &EngineSettings.QuickMode, nullptr},
    {{L"WarningOnLichessDataRepetition", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.WarningOnLichessDataRepetition,
     nullptr},
    {{L"SchedulerLevels", TOptionRead::NumberPlusOne, TOptionWrite::NumberMinusOne, 5}, &EngineSettings.SchedulerLevels, nullptr},
    {{L"CheckTempRegCoherency", TOptionRead::Flag, TOptionWrite::Flag, 1}, &EngineSettings.CheckTempRegCoherency, nullptr},
    {{L"CustomScheduler", TOptionRead::Flag, TOptionWrite::Flag, 1}, &EngineSettings.CustomScheduler, nullptr},
    {{L"ObserverLevels", TOptionRead::Number, TOptionWrite::Number, 0}, &EngineSettings.ObserverLevels, nullptr},
    {{L"LichessLevels", TOptionRead::Number, TOptionWrite::Number, 1}, &EngineSettings.LichessLevels, nullptr},
    {{L"WarnAboutSecondInstanceOfProgram", TOptionRead::Number, TOptionWrite::WarnLevel, 2},
     &EngineSettings.WarnAboutSecondInstanceOfProgram, nullptr},
    {{L"PromptHeuristics", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.PromptHeuristics, nullptr},
    {{L"MaxMemRatioForTempReg", TOptionRead::Number, TOptionWrite::Number, 20}, &EngineSettings.MaxMemRatioForTempReg, nullptr},
    {{L"ClearRegisterOnStartSolving", TOptionRead::Flag, TOptionWrite::Flag, 1}, &EngineSettings.ClearRegisterOnStartSolving,
     nullptr},
    {{L"MaxMemRatioForPrecalculatedData", TOptionRead::Number, TOptionWrite::Number, 20},
     &EngineSettings.MaxMemRatioForPrecalculatedData, nullptr},
    {{L"LetAnalyzeTheSameMoveInTwoThreads", TOptionRead::Flag, TOptionWrite::Flag, 1},
     &EngineSettings.LetAnalyzeTheSameMoveInTwoThreads, nullptr},
    {{L"CommentCompatibilityMode", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.CommentCompatibilityMode, nullptr},
    {{L"ShowMainVariant", TOptionRead::Flag, TOptionWrite::Flag, 1}, &EngineSettings.ShowMainVariant, nullptr},
    {{L"UseMainVariantAsSortIndications", TOptionRead::Flag, TOptionWrite::Flag, 0},
     &EngineSettings.UseMainVariantAsSortIndications, nullptr},
    {{L"LogMoves", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.LogMoves, nullptr},
    {{L"RegisterInfoLog", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.RegisterInfoLog, nullptr},
    {{L"TryRelaxSpecialHeuristicsLog", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.TryRelaxSpecialHeuristicsLog,
     nullptr},
    {{L"MinimizeToTray", TOptionRead::Number, TOptionWrite::Number, 2}, &EngineSettings.MinimizeToTray, nullptr},
    {{L"AskForGlobalRegisterRecompression", TOptionRead::Number, TOptionWrite::Number, 0},
     &EngineSettings.AskForGlobalRegisterRecompression, nullptr},
    {{L"UseDataPackedForRandomAccess", TOptionRead::Number, TOptionWrite::Number, 2}, &EngineSettings.UseDataPackedForRandomAccess,
     ClampRecompressionSetting},
    {{L"GlobalRegisterForceDiskAccess", TOptionRead::Flag, TOptionWrite::Flag, 1}, &EngineSettings.GlobalRegisterForceDiskAccess,
     nullptr},
    {{L"PrecalcPath", TOptionRead::Text, TOptionWrite::Text, 0}, &EngineSettings.PrecalcPath, nullptr},
    {{L"AskIfSaveAfterDecompressAllToMem", TOptionRead::Flag, TOptionWrite::Flag, 0},
     &EngineSettings.AskIfSaveAfterDecompressAllToMem, WarnIfMovesLogIsOn},
    {{L"MultithreadingLevels", TOptionRead::Flag, TOptionWrite::Number, 1}, &EngineSettings.MultithreadingLevels, nullptr},
    {{L"LogToFileTmpRegLoad", TOptionRead::Flag, TOptionWrite::Flag, 1}, &EngineSettings.LogToFileTmpRegLoad, nullptr},
    {{L"CustomizedVersion", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.CustomizedVersion, nullptr},
    {{L"EnableManualEngineControl", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.EnableManualEngineControl, nullptr},
    {{L"ScalingWarningDismissed", TOptionRead::Flag, TOptionWrite::Flag, 0}, &EngineSettings.ScalingWarningDismissed, nullptr},
};
// Update this number when a row is added or removed. A new key is loaded at once, but SaveOptions
// writes it only if it is listed in SavedKeys too.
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

// Linear search with an exact, case-sensitive comparison; the key must not be null. The returned
// pointer refers to the static table, so it stays valid, and callers must handle nullptr for an
// unknown key.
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
            using A = std::remove_pointer_t<decltype(global)>;
            // This branch must come first: a std::wstring has no store member, and if constexpr
            // keeps the later branches from being compiled for it.
            if constexpr (std::is_same_v<A, std::wstring>) {
                // Text options are not numbers.
            } else if constexpr (std::is_same_v<typename A::value_type, bool>) {
                // Compared with zero, so 2 or -1 also becomes true.
                global->store(value != 0);
            } else {
                // For an 8-bit target 300 is stored as 44, since 300 - 256 = 44.
                global->store(static_cast<typename A::value_type>(value));
            }
        },
        target);
}

// The value as the file shows it; 16-bit values are written as signed numbers.
int LoadNumber(const TOptionTarget& target)
{
    return std::visit(
        [](auto* global) -> int {
            using A = std::remove_pointer_t<decltype(global)>;
            // An unsigned 16-bit 65535 comes back as -1, so a -1 read from the file is written as
            // -1 again. Text targets give 0.
            if constexpr (std::is_same_v<A, std::wstring>) return 0;
            else if constexpr (std::is_same_v<typename A::value_type, uint16_t>) return static_cast<int16_t>(global->load());
            else return static_cast<int>(global->load());
        },
        target);
}

void ReadOption(const TIniFileReader& file, const TOptionDef& def)
{
    switch (def.info.read) {
    case TOptionRead::Text: {
        std::wstring* text = std::get<std::wstring*>(def.target);
        text->clear();
        std::wstring value = file.ReadString(kSection, def.info.key, L"");
        // Longer paths are cut to the limit, not rejected. An absent or empty entry leaves the
        // text empty, as it was cleared above.
        if (value.size() > kMaxPrecalcPathLength) value.resize(kMaxPrecalcPathLength);
        if (!value.empty()) *text = value;
        break;
    }
    case TOptionRead::Flag:
        StoreNumber(def.target, file.ReadInt(kSection, def.info.key, def.info.defaultValue) != 0 ? 1 : 0);
        break;
    case TOptionRead::Number:
        StoreNumber(def.target, file.ReadInt(kSection, def.info.key, def.info.defaultValue));
        break;
    case TOptionRead::NumberPlusOne: {
        const int value = file.ReadInt(kSection, def.info.key, def.info.defaultValue);
        // With the default of 5 the setting holds 6. INT32_MAX is kept as it is, because adding
        // one would overflow a signed int, which is undefined behaviour.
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
        // The uint16_t is promoted to int before the subtraction, so a held 0 gives -1 and a held
        // 6 gives 5.
        return IntToWString(static_cast<int16_t>(static_cast<uint16_t>(held) - 1));
    }
    case TOptionWrite::WarnLevel: {
        const int level = LoadNumber(def.target);
        // Levels above 2 are written as 2, while the setting in memory keeps its value.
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

void ClampRecompressionSetting()
{
    // Equal values are allowed. With 3 against 2 the user is warned and the first setting drops to
    // 2. Only memory changes here, and SaveOptions writes neither key.
    if (EngineSettings.AskForGlobalRegisterRecompression > EngineSettings.UseDataPackedForRandomAccess) {
        ShowOptionsWarning(TMsg::RecompressionClamped);
        EngineSettings.AskForGlobalRegisterRecompression = EngineSettings.UseDataPackedForRandomAccess.load();
    }
}

void WarnIfMovesLogIsOn()
{
    // Attached to a row that comes after LogMoves, so the flag tested here is the one just loaded.
    if (EngineSettings.LogMoves) ShowOptionsWarning(TMsg::MovesLogSwitchedOn);
}

}  // namespace

std::filesystem::path GetOptionsFilePath()
{
    // Without a program folder the relative name resolves against the current directory of the
    // process.
    if (EngineSettings.ProgramFolder.empty()) return std::filesystem::path(L"options.ini");
    return std::filesystem::path(EngineSettings.ProgramFolder) / L"options.ini";
}

// Applies the same plus-one shift as reading, so SchedulerLevels becomes 6 here too. It touches
// neither the file nor the memory quotas and runs no afterRead check.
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

void LoadOptions()
{
    // One reading of the file for all the keys (elsewhere than on Windows each key read it again).
    const TIniFileReader file(GetOptionsFilePath());
    for (const TOptionDef& def : OptionTable) {
        ReadOption(file, def);
        if (def.afterRead) def.afterRead();
    }
    // Runs after the loop so that the quotas are worked out from the memory ratios just loaded.
    RecomputeMemoryQuotas();
}

void SaveOptions()
{
    std::vector<std::pair<std::wstring, std::wstring>> values;
    // Values are collected first and handed over in one call. A listed key without a table row
    // would be skipped silently.
    for (const wchar_t* key : SavedKeys)
        if (const TOptionDef* def = FindOption(key)) values.emplace_back(def->info.key, FormatOption(*def));
    WriteIniStrings(GetOptionsFilePath(), kSection, values);
}

// Also serves keys outside SavedKeys, such as LanguageId. An unknown key returns false before the
// file is touched.
bool WriteOptionValue(const wchar_t* key)
{
    const TOptionDef* def = FindOption(key);
    if (!def) return false;
    return WriteIniString(GetOptionsFilePath(), kSection, def->info.key, FormatOption(*def));
}

// Bypasses the table: the raw number comes back without flag, plus-one or width conversion, and no
// setting changes. For SchedulerLevels this gives 5 where the setting would hold 6.
int ReadOptionInt(const wchar_t* key, int defaultValue)
{
    return ReadIniInt(GetOptionsFilePath(), kSection, key, defaultValue);
}

// The infos are copies, but their key pointers refer to string literals and stay valid.
std::vector<TOptionInfo> GetOptionInfos()
{
    std::vector<TOptionInfo> infos;
    for (const TOptionDef& def : OptionTable) infos.push_back(def.info);
    return infos;
}

std::span<const wchar_t* const> GetSavedOptionKeys() { return SavedKeys; }

std::wstring FormatOptionValue(const wchar_t* key)
{
    const TOptionDef* def = FindOption(key);
    // An empty result can also mean a known text option whose value is empty.
    return def ? FormatOption(*def) : std::wstring();
}
