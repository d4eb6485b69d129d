// The small problem files that carry one position to a new instance of the program: "tmp\" below the
// program folder, named by the current problem's number, "_" and the first free running number, ".cp"
// (".cpx" in comment-compatibility mode). The program never removes them.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The first free name "<folder>\tmp\<prefix><n>.cp[x]" for n = 1, 2, ...: no file and no folder of that name.
std::filesystem::path FindFreeTmpProblemFileName(const std::filesystem::path& programFolder, const std::string& prefix,
                                                 bool xSuffix);
// Creates the "tmp" folder when needed and writes "UTF-8", an empty line and the text in UTF-8, with CR LF line
// ends, into the first free name. The file name written, or nothing when the file could not be created.
std::optional<std::filesystem::path> WriteTextToTmpFile(const std::filesystem::path& programFolder,
                                                        const std::string& prefix, const std::wstring* text,
                                                        bool xSuffix);
