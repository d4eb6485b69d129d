/*
 * Converts text between byte strings and wide strings, trims, splits and formats it, and picks
 * between translations. The functions are free-standing: results are returned by value, apart from
 * two that edit or extend a string or list passed in by the caller. The only program state read
 * here is LanguageId, which selects a translation, and EngineSettings.ProgramFolder, which anchors
 * the default problem files. File checks wrap the path and hand it on to the helpers of
 * platform/Files.h. Malformed UTF-8 is reported by throwing a std::string, which a handler for
 * std::exception does not catch.
 */
#include "platform/TextUtils.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/EngineSettings.h"
#include "platform/Files.h"

#ifdef _WIN32
#include <windows.h>
#endif

std::atomic<int> LanguageId{1};

// Returns one of the three pointers as it was passed, without a copy, so the result lives only as
// long as the caller's text.
const wchar_t* SelectLanguageText(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
{
    switch (LanguageId) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
    }
}

std::wstring AnsiToWide(const std::string& text)
{
    if (text.empty()) return std::wstring();
#ifdef _WIN32
    // Called twice: with no buffer the function only reports the length needed. Because the source
    // length is passed explicitly, no terminator is counted and n is exactly the size of the
    // result.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), out.data(), n);
    return out;
#else
    std::wstring out;
    out.reserve(text.size());
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
    // U+00E9 and not a huge value.
    for (unsigned char c : text) out.push_back((wchar_t)c);
    return out;
#endif
}

// Null and empty text both give an empty result; the null test must come first, as std::string
// cannot be built from a null pointer.
std::wstring AnsiCStrToWide(const char* text)
{
    return (text && *text) ? AnsiToWide(std::string(text)) : std::wstring();
}

std::wstring AnsiCStrToWideCopy(const char* text)
{
    const std::string copy = text ? text : "";
    return AnsiToWide(copy);
}

std::string WideToAnsi(const std::wstring& text)
{
    if (text.empty()) return std::string();
#ifdef _WIN32
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), out.data(), n, nullptr, nullptr);
    return out;
#else
    std::string out;
    out.reserve(text.size());
    // A character beyond Latin-1 has no byte here and becomes '?', so the conversion loses it for
    // good.
    for (wchar_t c : text) out.push_back(c < 256 ? (char)c : '?');
    return out;
#endif
}

// Decodes one code point per round: the high bits of the lead byte tell how many continuation
// bytes follow, and each of those adds six bits. A continuation byte in lead position matches no
// case and throws.
std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = (unsigned char)text[i];
        uint32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else throw std::string("Invalid UTF-8 text");
        // Tests that the last continuation byte lies inside the text before the loop below reads
        // it. A three-byte sequence at i = 0 needs a size of at least 3.
        if (extra && i + extra >= text.size()) throw std::string("Invalid UTF-8 text");
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = (unsigned char)text[i + k];
            if ((cc & 0xC0) != 0x80) throw std::string("Invalid UTF-8 text");
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point each length may carry, indexed by the number of continuation
        // bytes. It rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogate
        // values and those above 0x10FFFF are refused too.
        static constexpr uint32_t minByLength[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minByLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw std::string("Invalid UTF-8 text");
        i += 1 + extra;
        if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
            // Splits into a surrogate pair where wchar_t has 16 bits: U+1F600 leaves 0xF600,
            // giving 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            cp -= 0x10000;
            out.push_back((wchar_t)(0xD800 + (cp >> 10)));
            out.push_back((wchar_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back((wchar_t)cp);
        }
    }
    return out;
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = (uint32_t)text[i];
        // Joins a surrogate pair into one code point, so that it is written as four bytes and not
        // as two three-byte sequences. With a 32-bit wchar_t each element is already a whole code
        // point.
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            const uint32_t lo = (uint32_t)text[i + 1];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (cp < 0x80) out.push_back((char)cp);
        else if (cp < 0x800) { out.push_back((char)(0xC0 | (cp >> 6))); out.push_back((char)(0x80 | (cp & 0x3F))); }
        else if (cp < 0x10000) {
            out.push_back((char)(0xE0 | (cp >> 12)));
            out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (cp & 0x3F)));
        } else {
            out.push_back((char)(0xF0 | (cp >> 18)));
            out.push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Strips only the space character; tabs and line ends stay.
std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::wstring TrimWideChar(const std::wstring& text, wchar_t c)
{
    const size_t first = text.find_first_not_of(c);
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(c);
    return text.substr(first, last - first + 1);
}

void RemoveAllOfChar(std::wstring& text, wchar_t c)
{
    std::erase(text, c);
}

std::wstring IntToWString(int value)
{
    return std::to_wstring(value);
}

std::string IntToZeroPaddedString(int value, int16_t width)
{
    std::string text = std::to_string(value);
    // The width is a minimum: 7 with width 3 gives "007", while 1234 stays whole. Testing width >
    // 0 first keeps a negative width from turning into a huge size_t.
    if (width > 0 && (size_t)width > text.size()) text.insert(0, (size_t)width - text.size(), '0');
    return text;
}

std::string PadToTwoDigits(const std::string& text)
{
    return text.size() >= 2 ? text : std::string(2 - text.size(), '0') + text;
}

// Reads whole groups of five, so a bitCount that is not a multiple of five also reads the bits up
// to the next multiple; the buffer must cover them, and they should be zero. Within a group the
// first bit weighs 1 and the fifth 16.
std::string ToAlphanum5(const uint8_t* bits, uint16_t bitCount)
{
    std::string out;
    for (unsigned p = 0; p < bitCount; p += 5) {
        unsigned value = 0;
        for (unsigned k = 0; k < 5; ++k) {
            const unsigned bit = p + k;
            value |= (unsigned)((bits[bit / 8] >> (bit % 8)) & 1) << k;
        }
        if (value > 31) throw std::string("Error in ToAlphanum5");
        out.push_back(value < 10 ? (char)('0' + value) : (char)('a' + value - 10));
    }
    return out;
}

std::string MakeLetterCaseMark(const std::string& text)
{
    // The spare bytes hold the zero bits that ToAlphanum5 reads when it rounds the letter count up
    // to a multiple of five.
    std::vector<uint8_t> bits(text.size() / 8 + 2, 0);
    unsigned letters = 0;
    for (char c : text) {
        if (c == '\0') break;
        const bool upper = c >= 'A' && c <= 'Z';
        // Characters other than ASCII letters take no bit. For "aB3C" the letters are a, B and C,
        // so bits 1 and 2 are set and the mark is "6".
        if (!upper && !(c >= 'a' && c <= 'z')) continue;
        if (upper) bits[letters / 8] |= (uint8_t)(1u << (letters % 8));
        ++letters;
    }
    if (letters == 0) return std::string();
    return ToAlphanum5(bits.data(), (uint16_t)letters);
}

void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces)
{
    const std::string s(text.c_str());  // the text ends at its first zero character
    size_t start = 0;
    for (;;) {
        const size_t pos = s.find(separator, start);
        if (pos == std::string::npos) {
            // The rest after the last separator is a piece even when empty, so empty text adds one
            // empty piece and "a," adds "a" and "".
            pieces.push_back(s.substr(start));
            return;
        }
        pieces.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

// Makes a single pass over the pattern and never rescans inserted text, so a "%s" inside an
// argument stays as it is. Only a bare "%s" or "%d" is recognised; a form with a width such as
// "%5d" is copied unchanged and uses up no argument.
std::wstring FillPlaceholders(const std::wstring& pattern, std::initializer_list<std::wstring> arguments)
{
    std::wstring out;
    auto next = arguments.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'%' && i + 1 < pattern.size()) {
            const wchar_t kind = pattern[i + 1];
            if (kind == L'%') {
                out.push_back(L'%');
                ++i;
                continue;
            }
            if ((kind == L's' || kind == L'd') && next != arguments.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

std::vector<std::wstring> ListFormatSpecifiers(const std::wstring& text)
{
    static const std::wstring conversions = L"diouxXeEfFgGaAcspn";
    std::vector<std::wstring> specifiers;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            ++i;
            continue;
        }
        size_t end = i + 1;
        // Skips digits, flags and length modifiers up to the conversion letter, so "%0.1f" is
        // taken whole. A space is not among them, so "50% done" yields no specifier.
        while (end < text.size() && conversions.find(text[end]) == std::wstring::npos &&
               std::wstring(L"0123456789.-+#lhzjtL").find(text[end]) != std::wstring::npos)
            ++end;
        // A "%" not followed by a conversion (as in "100%)") is plain text.
        if (end < text.size() && conversions.find(text[end]) != std::wstring::npos) {
            specifiers.push_back(text.substr(i, end - i + 1));
            i = end;
        }
    }
    return specifiers;
}

// Zero gives an empty text. The units are powers of 1024, but each switch to k and M comes at 950
// of the smaller unit, and the amount added before dividing lifts the first values to "1.0": 950
// gives 1000 / 1024, shown as "1.0k". From ten units up, the integer division drops the fraction.
std::string FormatRegisterCount(uint32_t count)
{
    char text[32];
    if (count == 0) return std::string();
    if (count < 950) std::snprintf(text, sizeof text, "%u", count);
    else if (count < 10240) std::snprintf(text, sizeof text, "%0.1fk", (double)((float)(count + 50) / 1024.0f));
    else if (count < 972800) std::snprintf(text, sizeof text, "%uk", count / 1024);
    else if (count < 10485760)
        std::snprintf(text, sizeof text, "%0.1fM", (double)((float)(count + 50000) / 1048576.0f));
    else if (count < 996147200) std::snprintf(text, sizeof text, "%uM", count / 1048576);
    else std::snprintf(text, sizeof text, "%0.1fG", (double)((float)count / 1073741824.0f));
    return text;
}

namespace {
std::wstring InProgramFolder(const wchar_t* name)
{
    // Without a program folder the bare name is returned, which the system resolves against the
    // current directory.
    if (EngineSettings.ProgramFolder.empty()) return name;
    return (std::filesystem::path(EngineSettings.ProgramFolder) / name).wstring();
}
}  // namespace

std::wstring GetDefaultProblemFilePath() { return InProgramFolder(L"myChessProblems.cp"); }
std::wstring GetSampleProblemFilePath() { return InProgramFolder(L"sample_problems.cp"); }

bool FileExists(const std::wstring& path) { return DoesFileExist(std::filesystem::path(path)); }

int64_t GetFileSize64(const std::wstring& path) { return GetSharedReadFileSize(std::filesystem::path(path)); }
