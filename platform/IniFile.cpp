#include "platform/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

#include "platform/Files.h"

#ifdef _WIN32
#include <vector>
#include <windows.h>
#else
#include "platform/IniText.h"
#endif

namespace fs = std::filesystem;

namespace {

bool HasLineBreak(std::wstring_view text)
{
    return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

// Names and values that would read back as something else, or break neighbouring lines, are refused.
bool CanBeWritten(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    if (section.find(L']') != std::wstring_view::npos || key.find(L'=') != std::wstring_view::npos)
        return false;
    wchar_t first = key.find_first_not_of(L" \t") == std::wstring_view::npos ? L' ' : key[key.find_first_not_of(L" \t")];
    return first != L'[' && first != L';' && first != L'#' && first != L' ';
}

fs::path MakeAbsolute(const fs::path& file)
{
    std::error_code error;
    fs::path absolute = fs::absolute(file, error);
    return error ? file : absolute;
}

} // namespace

// The rule of the Windows integer reading (GetPrivateProfileIntW): an empty value counts as missing and gives
// the default; otherwise blanks are skipped, a sign and the leading decimal digits are read, and a value that
// does not start with a number gives 0. The number is taken modulo 2^32, as the Windows conversion does.
int ParseIniInt(std::wstring_view text, int defaultValue)
{
    if (text.empty())
        return defaultValue;
    size_t i = 0;
    while (i < text.size() && text[i] <= L' ')
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        bNegative = text[i++] == L'-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - L'0');
    if (bNegative)
        value = 0u - value;
    return static_cast<int>(value);
}

#ifdef _WIN32

namespace {

// Returned by the Windows call for a missing key; the caller's default is then used as it is (Windows would
// trim it).
constexpr wchar_t kMissingMark[] = L"\x1\x2\x3KvMissing\x3\x2\x1";

} // namespace

std::wstring ReadIniString(const fs::path& file, std::wstring_view section, std::wstring_view key,
                           std::wstring_view defaultValue)
{
    if (section.empty() || key.empty())
        return std::wstring(defaultValue);
    const fs::path path = MakeAbsolute(file);
    const std::wstring sectionText(section);
    const std::wstring keyText(key);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD length =
            GetPrivateProfileStringW(sectionText.c_str(), keyText.c_str(), kMissingMark, buffer.data(), size, path.c_str());
        // A full buffer means the value may have been cut.
        if (length + 1 < size || size >= (1u << 24)) {
            std::wstring value(buffer.data(), length);
            return value == kMissingMark ? std::wstring(defaultValue) : value;
        }
        buffer.resize(buffer.size() * 4);
    }
}

bool WriteIniString(const fs::path& file, std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    if (!CanBeWritten(section, key, value))
        return false;
    const fs::path path = MakeAbsolute(file);
    std::wstring sectionText(section);
    std::wstring keyText(key);
    std::wstring valueText(value);
    // The system's call alone writes the key: it keeps the file's own encoding (a new file is plain ANSI text),
    // which holds every value the program writes, all of them decimal numbers.
    return WritePrivateProfileStringW(sectionText.c_str(), keyText.c_str(), valueText.c_str(), path.c_str()) != FALSE;
}

TIniFileReader::TIniFileReader(const fs::path& file) : m_File(file) {}

std::wstring TIniFileReader::ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue) const
{
    return ReadIniString(m_File, section, key, defaultValue);
}

bool WriteIniStrings(const fs::path& file, std::wstring_view section,
                     const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    bool all = true;
    for (const auto& [key, value] : values)
        all = WriteIniString(file, section, key, value) && all;
    return all;
}

#else

namespace {

// Writers of one process take turns, so that two keys written at once both survive.
std::mutex& GetIniWriteLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

std::wstring ReadIniString(const fs::path& file, std::wstring_view section, std::wstring_view key,
                           std::wstring_view defaultValue)
{
    std::string bytes;
    if (section.empty() || key.empty() || !ReadWholeFile(MakeAbsolute(file), bytes))
        return std::wstring(defaultValue);
    return TIniText(bytes).FindValue(section, key).value_or(std::wstring(defaultValue));
}


TIniFileReader::TIniFileReader(const fs::path& file) : m_File(file)
{
    std::string bytes;
    if (ReadWholeFile(MakeAbsolute(file), bytes))
        m_Text = std::make_shared<const TIniText>(bytes);
}

std::wstring TIniFileReader::ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue) const
{
    if (section.empty() || key.empty() || !m_Text)
        return std::wstring(defaultValue);
    return m_Text->FindValue(section, key).value_or(std::wstring(defaultValue));
}

bool WriteIniStrings(const fs::path& file, std::wstring_view section,
                     const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    bool all = true, any = false;
    for (const auto& [key, value] : values) {
        const bool writable = CanBeWritten(section, key, value);
        all = all && writable;
        any = any || writable;
    }
    // As WriteIniString refuses a key before it touches the file, no file is made when every key is refused.
    if (!any)
        return all;
    const fs::path path = MakeAbsolute(file);
    std::lock_guard lock(GetIniWriteLock());
    std::string bytes;
    if (!ReadWholeFile(path, bytes) && (DoesFolderExist(path) || DoesFileExist(path)))
        return false;
    TIniText text(bytes);
    for (const auto& [key, value] : values)
        if (CanBeWritten(section, key, value))
            text.SetValue(section, key, value);
    return WriteFileReplacing(path, text.Serialize()) && all;
}

bool WriteIniString(const fs::path& file, std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    return WriteIniStrings(file, section, {{std::wstring(key), std::wstring(value)}});
}

#endif

#ifdef _WIN32

int ReadIniInt(const fs::path& file, std::wstring_view section, std::wstring_view key, int defaultValue)
{
    if (section.empty() || key.empty())
        return defaultValue;
    return static_cast<int>(GetPrivateProfileIntW(std::wstring(section).c_str(), std::wstring(key).c_str(), defaultValue,
                                                  MakeAbsolute(file).c_str()));
}

int TIniFileReader::ReadInt(std::wstring_view section, std::wstring_view key, int defaultValue) const
{
    return ReadIniInt(m_File, section, key, defaultValue);
}

#else

int TIniFileReader::ReadInt(std::wstring_view section, std::wstring_view key, int defaultValue) const
{
    return ParseIniInt(ReadString(section, key), defaultValue);
}

int ReadIniInt(const fs::path& file, std::wstring_view section, std::wstring_view key, int defaultValue)
{
    return ParseIniInt(ReadIniString(file, section, key), defaultValue);
}

#endif

bool WriteIniInt(const fs::path& file, std::wstring_view section, std::wstring_view key, int value)
{
    return WriteIniString(file, section, key, std::to_wstring(value));
}
