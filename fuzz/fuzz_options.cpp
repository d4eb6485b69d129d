// options.ini, read at start-up into the settings: the values it gives, saved by the options dialog's writer
// into a new file and read again, stay the same.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"
#include "platform/Options.h"

namespace {

// The values SaveOptions writes, in the order of its keys.
std::vector<std::wstring> SavedValues()
{
    std::vector<std::wstring> values;
    for (const wchar_t* key : GetSavedOptionKeys()) values.push_back(FormatOptionValue(key));
    return values;
}

int SavedNumber(const std::vector<std::wstring>& values, const wchar_t* key)
{
    const auto keys = GetSavedOptionKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (std::wstring(keys[i]) == key) return std::stoi(values[i]);
    FuzzFail("a key SaveOptions does not write", __FILE__, __LINE__);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const std::filesystem::path file = GetOptionsFilePath();
    WriteFuzzFile(file, FuzzBytes(data, size));
    LoadOptions();
    for (const TOptionInfo& option : GetOptionInfos()) FormatOptionValue(option.key);
    const std::vector<std::wstring> loaded = SavedValues();
    std::filesystem::remove(file);
    SaveOptions();
    // A key read alone, as a second instance reads its keys at its start (ReadIniString under ReadIniInt): from
    // the saved file, whose text is the same parser's work as the input's, read by LoadOptions above.
    FUZZ_CHECK(ReadOptionInt(L"MinimizeToTray", -1) == SavedNumber(loaded, L"MinimizeToTray"));
    ResetOptionsToDefaults();
    LoadOptions();
    FUZZ_CHECK(SavedValues() == loaded);
    ResetOptionsToDefaults();
    return 0;
}
