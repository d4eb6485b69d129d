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
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIniText;

std::wstring ReadIniString(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key,
                           std::wstring_view defaultValue = {});

// The leading decimal number of the value (after blanks and an optional sign, clamped to the int range);
// the default when the key is missing or its value does not start with a number.
int ReadIniInt(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key, int defaultValue);

// False when the file cannot be written, or when a name or value would break the file's lines
// (a line break anywhere, '=' or a leading '[' ';' '#' in a key, ']' in a section, empty names).
// On Windows the key is written by WritePrivateProfileStringW alone, so the file keeps the encoding it has (a new
// file is ANSI text, where characters outside the ANSI code page do not survive); elsewhere the file keeps its
// encoding too (UTF-8, with or without a mark, or UTF-16LE with one).
bool WriteIniString(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key,
                    std::wstring_view value);
bool WriteIniInt(const std::filesystem::path& file, std::wstring_view section, std::wstring_view key, int value);

// Many keys of one file, each read as ReadIniString and ReadIniInt read it. On Windows every key goes through
// the same calls; elsewhere the file is read once, when the reader is made, rather than once a key.
class TIniFileReader {
public:
    explicit TIniFileReader(const std::filesystem::path& file);
    TIniFileReader(const TIniFileReader&) = delete;
    TIniFileReader& operator=(const TIniFileReader&) = delete;

    std::wstring ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue = {}) const;
    int ReadInt(std::wstring_view section, std::wstring_view key, int defaultValue) const;

private:
    std::filesystem::path m_File;
    std::shared_ptr<const TIniText> m_Text;  // elsewhere than on Windows; null when the file could not be read
};

// Keys of one section, each written as WriteIniString writes it: on Windows one after another, elsewhere with
// one rewrite of the file (a key that would break the file is left out, as WriteIniString refuses it). False
// when any key was not written.
bool WriteIniStrings(const std::filesystem::path& file, std::wstring_view section,
                     const std::vector<std::pair<std::wstring, std::wstring>>& values);

// The number rule of ReadIniInt (the Windows integer reading's), for values read by other means.
int ParseIniInt(std::wstring_view text, int defaultValue);
