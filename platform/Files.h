// File and folder helpers over the platform's own calls.
//
// Relative paths are taken from the current directory, which the program treats as its program folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// True for an existing file (not a folder).
bool DoesFileExist(const std::filesystem::path& path);
bool DoesFolderExist(const std::filesystem::path& path);
// True when the path names a file that can be opened for reading now.
bool CanOpenForReading(const std::filesystem::path& path);

// True when the file was there and has been removed.
bool RemoveFile(const std::filesystem::path& path);

// Renames a file, replacing a file of the target name; crosses volumes by copying. True on success.
bool MoveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and any missing parents; true when the folder exists afterwards.
bool CreateFolder(const std::filesystem::path& path);

// The folder that relative file names refer to (the current directory).
std::filesystem::path GetProgramFolder();

// The folder of the running program's own executable file; empty when the system does not tell.
std::filesystem::path GetExecutableFolder();

// The size in bytes of a file opened for reading, sharing reading and writing with others (a file another
// program is writing can be measured); -1 when it cannot be opened (a folder is no file) or its size not read.
int64_t GetSharedReadFileSize(const std::filesystem::path& path);

// Reads a whole file as bytes; false (and an empty text) when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Writes the bytes to a temporary file beside the target, flushes it to disk and only then renames it over the
// target, so that a failure at any point leaves the old file as it was. True on success.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// Moves an open file to a byte offset from its start, also beyond 2 GiB. True on success.
bool SeekFileTo(std::FILE* file, uint64_t offset);
// The size of an open file, also beyond 2 GiB; the file is left at its start. False when it cannot be had.
bool SizeOfOpenFile(std::FILE* file, uint64_t& size);

// Appends the text to a text file, creating it when missing; opened and closed for this one write. Takes no
// memory of its own (the log lines written while an exception unwinds use it). False when it cannot be opened.
bool AppendTextToFile(const char* path, const char* text);
