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

// The text of a problem's log line before the caller's text: the piece placement, " #" and the number of
// moves, " (AllSolutions) " when asked, and ": ".
std::string FormatProblemLogPrefix(const std::string& placement, int rootPlies, bool bAllSolutions);
// Writes a problem line: the prefix above followed by the text, whose "%s" the argument fills.
void WriteProblemLogLine(const std::string& placement, int rootPlies, const char* text, const char* argument,
                         bool bAllSolutions);
