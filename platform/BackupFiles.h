// Before the program replaces one of its own data files it keeps the previous version as
// "<name>.BAK" (or "<name>.BAK1", "<name>.BAK2" ... when an old backup cannot be removed).
#pragma once
#include <filesystem>

// Moves an existing file to its backup name and returns that name; an empty path when there was no
// file or the move failed (nothing is reported: the caller goes on).
std::filesystem::path RenameFileToBAKW(const wchar_t* path);
// The same for a path in the ANSI code page.
std::filesystem::path RenameFileToBAK(const char* path);
