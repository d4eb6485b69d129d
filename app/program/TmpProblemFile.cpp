#include "app/program/TmpProblemFile.h"

#include <cstdio>
#include <memory>

#include "platform/Files.h"
#include "platform/TextUtils.h"

namespace {

// The bytes a text-mode write makes of the text: every LF becomes CR LF, also one that a CR stands before.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::filesystem::path FindFreeTmpProblemFileName(const std::filesystem::path& programFolder, const std::string& prefix,
                                                 bool xSuffix)
{
    const std::filesystem::path folder = programFolder / "tmp";
    // A name whose test fails (the folder cannot be read) counts as taken; should every test fail, the search
    // ends after so many names with the next one, whose writing then fails and says so, rather than hang the
    // window on names it can never test.
    constexpr unsigned kMostNames = 100000;
    unsigned n = 1;
    for (; n < kMostNames; ++n) {
        const std::filesystem::path name = folder / (prefix + std::to_string(n) + (xSuffix ? ".cpx" : ".cp"));
        // A name taken by a folder counts as taken, not free: the file could never be opened under it, and a
        // folder of the first name would make the command fail on every later use.
        std::error_code error;
        if (!std::filesystem::exists(name, error) && !error) return name;
    }
    return folder / (prefix + std::to_string(n) + (xSuffix ? ".cpx" : ".cp"));
}

std::optional<std::filesystem::path> WriteTextToTmpFile(const std::filesystem::path& programFolder,
                                                        const std::string& prefix, const std::wstring* text,
                                                        bool xSuffix)
{
    const std::filesystem::path folder = programFolder / "tmp";
    if (!DoesFolderExist(folder)) CreateFolder(folder);  // a failure shows as the open failing below
    const std::filesystem::path name = FindFreeTmpProblemFileName(programFolder, prefix, xSuffix);
    std::string bytes;
    if (text) bytes = "UTF-8\r\n\r\n" + WithCrLf(WideToUtf8(*text));
    // The name was free a moment ago; the text goes through a new file that replaces it whole, so that a failed
    // write never leaves a half-written problem file for the program it is handed to.
    if (!WriteFileReplacing(name, bytes)) return std::nullopt;
    return name;
}
