// Language selection and the small text helpers shared by the engine, the problem files and the shell.
// Portable: compiled into the engine library as well as into the program.
#pragma once
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Program-wide language: 0 Polish, 1 English, 2 Ukrainian; any other value reads as English.
extern std::atomic<int> LanguageId;

const wchar_t* SelectLanguageText(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian);

// Conversions between the system's ANSI code page and UTF-16 (POSIX builds use Latin-1).
std::wstring AnsiToWide(const std::string& text);
std::wstring AnsiCStrToWide(const char* text);
std::wstring AnsiCStrToWideCopy(const char* text);
std::string WideToAnsi(const std::wstring& text);
// UTF-8 <-> UTF-16 (problem texts on the clipboard and in files); invalid UTF-8 throws a text exception.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

std::string TrimBlanks(const std::string& text);
std::wstring TrimWideChar(const std::wstring& text, wchar_t c);
void RemoveAllOfChar(std::wstring& text, wchar_t c);
std::wstring IntToWString(int value);
std::string IntToZeroPaddedString(int value, int16_t width);
std::string PadToTwoDigits(const std::string& text);

// Bits are numbered from the least significant bit of byte 0; groups of five bits become '0'-'9','a'-'v'.
std::string ToAlphanum5(const uint8_t* bits, uint16_t bitCount);
// One bit per letter of the text, set for an upper-case letter, as 5-bit text; empty without letters.
std::string MakeLetterCaseMark(const std::string& text);
// Appends the pieces between separators (empty pieces included) to `pieces`.
void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces);

// Replaces the "%s" and "%d" placeholders of a text, in order, by the given texts (the caller formats numbers);
// "%%" becomes "%". Unlike printf it never reads an argument that is not there, and it behaves the same with
// every C runtime. Placeholders beyond the arguments stay as written.
std::wstring FillPlaceholders(const std::wstring& pattern, std::initializer_list<std::wstring> arguments);
// The printf-style conversions of a text ("%d", "%s", "%0.1f", ...) in order, "%%" left out.
std::vector<std::wstring> ListFormatSpecifiers(const std::wstring& text);

// The element count of a temporary register as a short text ("949", "1.0k", "10k", "1.0M", "10M", "1.0G").
std::string FormatRegisterCount(uint32_t count);

// "<ProgramFolder>\myChessProblems.cp" and "<ProgramFolder>\sample_problems.cp".
std::wstring GetDefaultProblemFilePath();
std::wstring GetSampleProblemFilePath();

// True when the path names an existing file (not a folder).
bool FileExists(const std::wstring& path);
// The size of a file in bytes; -1 for a missing file or a folder.
int64_t GetFileSize64(const std::wstring& path);
