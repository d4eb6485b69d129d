// The program log "Wendmoor.log" in the program folder: one line per event, stamped with the local time and
// the process id. The file is opened and closed for every line, so it may be read or deleted while the
// program runs; any thread may write. Portable: part of the engine library.
#pragma once
#include <filesystem>
#include <string>

// ProgramFolder + "Wendmoor.log"; set at start before the first line.
extern std::wstring ProgramLogPath;
std::filesystem::path GetProgramLogPath();

// Writes "<time>, <pid>: " and the text. With an argument the text's one "%s" is replaced by it; without one
// the text is written literally. A log that cannot be opened loses the line silently.
void WriteLogLine(const char* text, const char* argument = nullptr);

// Writes a problem line (FormatProblemLogLine): the placement, " #" and the number of moves, " (AllSolutions) "
// when asked, ": ", then the text, whose "%s" the argument fills.
void WriteProblemLogLine(const std::string& placement, int rootPlies, const char* text, const char* argument,
                         bool bAllSolutions);
