// The lexer of problem texts (problem files and problem texts on the clipboard).
//
// It works on a zero-terminated 8-bit text through a position that the caller owns and the lexer
// advances. It skips blank space and comments and returns words, single characters, or whole
// special comment lines ("//!", "//#" and "//@SortIndications"), which carry tags, variants and
// sort indications. Errors are thrown as narrow texts (std::string); the readers add their context.
#pragma once
#include <string>
#include <vector>

// Blank space between lexems: blank, tab, line feed, carriage return and 0xA0 (a no-break space in
// the usual single-byte code pages).
bool IsLexerBlank(char c);
// ASCII letters and digits only: bytes of 0x80 and above are never word characters.
bool IsLexerAlnum(char c);

// The core tokenizer. With bRequired the end of the text throws "Unexpected end of file."; without
// it an empty lexem comes back and the position stays before the trailing blank space. With
// bSpecialLines the special comment lines are returned whole (up to, not including, the line feed).
std::string GetLexem(const char*& text, bool bRequired, bool bSpecialLines);
// GetLexem, cut before its first carriage return.
std::string GetNextLexem(const char*& text, bool bRequired, bool bSpecialLines);
// A required lexem that must begin with a letter or digit; otherwise throws
// "Alphanumeric identifier expected. Found: " + lexem.
std::string GetAlphanumericLexem(const char*& text);
// The piece placement of a FEN on the clipboard: letters, digits and '/'. Something must follow it.
std::string GetFENPlacementLexem(const char*& text);
// The FEN word of a problem file: after blanks and tabs, the text up to the next blank, tab or line
// feed. Empty at the end of the text.
std::string GetFENWord(const char*& text);
// True when the first character after blanks, tabs and line feeds is '}'; the position is not moved.
bool IsClosingBracketNext(const char* text);

// Splits a wide text at every separator; pieces may be empty, but an empty last piece is dropped.
void SplitWideText(const std::wstring& text, std::vector<std::wstring>& pieces, wchar_t separator);
