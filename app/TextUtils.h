// Language selection and the small text helpers shared by the engine, the problem files and the shell.
// Portable: compiled into the engine library as well as into the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Program-wide language: 0 Polish, 1 English, 2 Ukrainian; any other value reads as English.
extern int LanguageId;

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
