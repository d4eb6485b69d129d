// The options file: "options.ini" in the program folder, section "chess", loaded into and saved from the
// settings record (platform/EngineSettings.h). Every option is declared once in a table (key, kind, default,
// field); one generic reader and one generic writer serve them all.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/EngineSettings.h"

// The options file of the program folder; LanguageId lives with the language selector (platform/TextUtils.h).
std::filesystem::path GetOptionsFilePath();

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

