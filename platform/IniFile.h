// Reading and writing single keys of an ini file ("[section]" headers, "key=value" lines).
//
// Windows uses the private-profile calls; elsewhere TIniText gives the same behaviour:
// - section and key names match without regard to case; the first section of a name counts;
// - blanks around keys and values are dropped, and one pair of quotes around a value;
// - lines starting with ';' or '#', lines without '=' and keys outside any section are never matched;
// - a missing file, section or key gives the default (an empty value is a value);
// - writing creates the file, the section or the key as needed, replaces an existing key where it stands and
//   keeps every other line.
// Relative file names are taken from the current directory on every platform (the Windows calls alone would
// look in the Windows folder).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

std::wstring ReadIniString(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key,
                           std::wstring_view defaultValue = {});

// The leading decimal number of the value (after blanks and an optional sign, clamped to the int range);
// the default when the key is missing or its value does not start with a number.
int ReadIniInt(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key, int defaultValue);

// False when the file cannot be written, or when a name or value would break the file's lines
// (a line break anywhere, '=' or a leading '[' ';' '#' in a key, ']' in a section, empty names).
// Non-ANSI text survives on Windows too: new files are started as UTF-16LE with a byte order mark, and an
// ANSI file is converted to that form before it receives text the ANSI code page cannot hold.
bool WriteIniString(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key,
                    std::wstring_view value);
bool WriteIniInt(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key, int value);

// The number rule of ReadIniInt, for values read by other means.
int ParseIniInt(std::wstring_view text, int defaultValue);
