#include "app/program/ProgramLog.h"

#include <cstring>
#include <fstream>

#include "platform/Options.h"
#include "platform/System.h"
#include "solving/results/SolveReportTexts.h"

std::wstring ProgramLogPath;

namespace {

// Fills the text's first "%s" with the argument; any other character, "%" included, stays as written, so a
// stray format character in a move or file name cannot read beyond the one argument.
std::string FillArgument(const char* text, const char* argument)
{
    std::string line(text);
    if (!argument) return line;
    const size_t pos = line.find("%s");
    if (pos != std::string::npos) line.replace(pos, 2, argument);
    return line;
}

}  // namespace

std::filesystem::path GetProgramLogPath()
{
    if (!ProgramLogPath.empty()) return std::filesystem::path(ProgramLogPath);
    if (EngineSettings.ProgramFolder.empty()) return std::filesystem::path(L"Wendmoor.log");
    return std::filesystem::path(EngineSettings.ProgramFolder) / L"Wendmoor.log";
}

void WriteLogLine(const char* text, const char* argument)
{
    if (!text) return;
    const std::string line = MakeLogLinePrefix() + FillArgument(text, argument);
    // Text mode: line ends become CR LF on Windows, as the rest of the program's text files.
    std::ofstream file(GetProgramLogPath(), std::ios::out | std::ios::app);
    if (!file) return;
    file << line << '\n';
}

void WriteProblemLogLine(const std::string& placement, int rootPlies, const char* text, const char* argument,
                         bool bAllSolutions)
{
    WriteLogLine(FormatProblemLogLine(placement, rootPlies, text, argument, bAllSolutions).c_str());
}
