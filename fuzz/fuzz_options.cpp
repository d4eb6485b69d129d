// options.ini, read at start-up into the settings: the values it gives, saved by the options dialog's writer
// into a new file and read again, stay the same.
#include <filesystem>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"
#include "platform/Options.h"

namespace {

std::map<std::wstring, std::wstring> SavedValues()
{
    std::map<std::wstring, std::wstring> values;
    for (const wchar_t* key : GetSavedOptionKeys()) values[key] = FormatOptionValue(key);
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const std::filesystem::path file = GetOptionsFilePath();
    WriteFuzzFile(file, FuzzBytes(data, size));
    LoadOptions();
    for (const TOptionInfo& option : GetOptionInfos()) FormatOptionValue(option.key);
    const std::map<std::wstring, std::wstring> loaded = SavedValues();
    std::filesystem::remove(file);
    SaveOptions();
    // A key read alone, as a second instance reads its keys at its start (ReadIniString under ReadIniInt): from
    // the saved file, whose text is the same parser's work as the input's, read by LoadOptions above.
    FUZZ_CHECK(ReadOptionInt(L"MinimizeToTray", -1) == std::stoi(loaded.at(L"MinimizeToTray")));
    ResetOptionsToDefaults();
    LoadOptions();
    FUZZ_CHECK(SavedValues() == loaded);
    ResetOptionsToDefaults();
    return 0;
}
