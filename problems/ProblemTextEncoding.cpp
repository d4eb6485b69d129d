#include "problems/ProblemTextEncoding.h"

#include "platform/TextUtils.h"

std::wstring DecodeProblemText(const std::string& bytes, bool utf8)
{
    return utf8 ? Utf8ToWide(bytes) : AnsiToWide(bytes);
}

std::wstring DecodeProblemFileText(const std::string& bytes, bool utf8)
{
    try {
        return DecodeProblemText(bytes, utf8);
    } catch (const std::string&) {
        throw TBadConversion();
    }
}

namespace {

// Whether every character of the text has a UTF-8 form: surrogates only in pairs (16-bit wide strings),
// no surrogate and nothing above U+10FFFF (32-bit ones).
bool HasUtf8Form(const std::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned long c = (unsigned long)text[i];
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
            (unsigned long)text[i + 1] >= 0xDC00 && (unsigned long)text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    }
    return true;
}

} // namespace

std::string EncodeProblemFileText(const std::wstring& text)
{
    if (!HasUtf8Form(text)) throw TBadConversion();
    return WideToUtf8(text);
}

std::string EncodeProblemText(const std::wstring& text)
{
    std::wstring clean = text;
    if constexpr (sizeof(wchar_t) == 2) {
        // A lone surrogate has no UTF-8 form; the reader would refuse the file that held one.
        for (size_t i = 0; i < clean.size(); ++i) {
            const unsigned c = (unsigned)clean[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < clean.size() && (unsigned)clean[i + 1] >= 0xDC00 &&
                (unsigned)clean[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            if (c >= 0xD800 && c <= 0xDFFF) clean[i] = (wchar_t)0xFFFD;
        }
    } else {
        for (wchar_t& c : clean) {
            const unsigned long u = (unsigned long)c;
            if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) c = (wchar_t)0xFFFD;
        }
    }
    return WideToUtf8(clean);
}

std::wstring ToSingleLine(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c == L'\n' || c == L'\r') c = L' ';
    return out;
}
