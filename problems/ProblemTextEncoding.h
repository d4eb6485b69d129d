// Texts of problem files and problem texts: descriptions, tags and variants are stored as UTF-8 (or,
// in files without the "UTF-8" mark, in the ANSI code page) and held as wide strings.
#pragma once
#include <stdexcept>
#include <string>

// Decodes bytes of a problem text. Invalid UTF-8 throws the text "Invalid UTF-8 text".
std::wstring DecodeProblemText(const std::string& bytes, bool utf8);
// The conversion's failure in a problem file: "bad conversion".
struct TBadConversion : std::range_error {
    TBadConversion() : std::range_error("bad conversion") {}
};
// Decodes bytes of a problem file's text. Invalid UTF-8 throws TBadConversion.
std::wstring DecodeProblemFileText(const std::string& bytes, bool utf8);
// UTF-8 bytes of a wide text (lone surrogates of a 16-bit wide string are written as U+FFFD).
std::string EncodeProblemText(const std::wstring& text);
// UTF-8 bytes of a text written to a problem file. A character with no UTF-8 form (a lone surrogate, or
// a value above U+10FFFF) throws TBadConversion: the save fails rather than write a changed text.
std::string EncodeProblemFileText(const std::wstring& text);
// A copy with carriage returns and line feeds replaced by blanks: a text that must stay on one line.
std::wstring ToSingleLine(const std::wstring& text);
