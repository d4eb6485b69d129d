#include "platform/IniText.h"

#ifndef _WIN32

#include <algorithm>
#include <cwctype>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f';
}

std::wstring_view Trim(std::wstring_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

struct TParsedLine {
    enum class TKind { Other, Header, Entry } Kind = TKind::Other;
    std::wstring_view Name;
    std::wstring_view Value;
};

TParsedLine ParseLine(std::wstring_view text)
{
    TParsedLine line;
    text = Trim(text);
    if (text.empty() || text.front() == L';' || text.front() == L'#')
        return line;
    if (text.front() == L'[') {
        auto close = text.rfind(L']');
        if (close != std::wstring_view::npos) {
            line.Kind = TParsedLine::TKind::Header;
            line.Name = Trim(text.substr(1, close - 1));
            return line;
        }
    }
    auto equals = text.find(L'=');
    if (equals == std::wstring_view::npos || equals == 0)
        return line;
    line.Kind = TParsedLine::TKind::Entry;
    line.Name = Trim(text.substr(0, equals));
    line.Value = Trim(text.substr(equals + 1));
    if (line.Value.size() >= 2 && line.Value.front() == line.Value.back() &&
        (line.Value.front() == L'"' || line.Value.front() == L'\''))
        line.Value = line.Value.substr(1, line.Value.size() - 2);
    return line;
}

// Appends the decoded bytes to the text.
void DecodeUtf8(std::string_view bytes, std::wstring& text)
{
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            // A run of ASCII at once: most files hold nothing else.
            size_t end = i + 1;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80)
                ++end;
            const size_t at = text.size();
            text.resize(at + (end - i));
            for (size_t k = i; k < end; ++k)
                text[at + (k - i)] = static_cast<wchar_t>(bytes[k]);
            i = end;
            continue;
        }
        size_t length = c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        char32_t point = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool bOk = length != 0 && i + length <= bytes.size();
        for (size_t k = 1; bOk && k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            bOk = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        bOk = bOk && !(length == 3 && point < 0x800) && !(length == 4 && (point < 0x10000 || point > 0x10FFFF)) &&
              !(point >= 0xD800 && point <= 0xDFFF);
        text += bOk ? static_cast<wchar_t>(point) : kReplacement;
        i += bOk ? length : 1;
    }
}

void DecodeUtf16Le(std::string_view bytes, std::wstring& text)
{
    auto unitAt = [&](size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            char16_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        text += unit >= 0xD800 && unit < 0xE000 ? kReplacement : static_cast<wchar_t>(unit);
    }
}

char32_t ValidCodePoint(wchar_t c)
{
    auto point = static_cast<char32_t>(c);
    return point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) ? kReplacement : point;
}

std::string EncodeUtf8(std::wstring_view text)
{
    std::string bytes;
    for (wchar_t c : text) {
        char32_t point = ValidCodePoint(c);
        if (point < 0x80) {
            bytes += static_cast<char>(point);
        } else if (point < 0x800) {
            bytes += static_cast<char>(0xC0 | point >> 6);
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            bytes += static_cast<char>(0xE0 | point >> 12);
            bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | point >> 18);
            bytes += static_cast<char>(0x80 | (point >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return bytes;
}

std::string EncodeUtf16Le(std::wstring_view text)
{
    std::string bytes;
    auto put = [&](char32_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8 & 0xFF);
    };
    for (wchar_t c : text) {
        char32_t point = ValidCodePoint(c);
        if (point < 0x10000) {
            put(point);
        } else {
            put(0xD800 + ((point - 0x10000) >> 10));
            put(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

} // namespace

TIniText::TIniText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        m_Encoding = TEncoding::Utf8Bom;
        m_Bom = bytes.substr(0, 3);
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
        m_Encoding = TEncoding::Utf16Le;
        m_Bom = bytes.substr(0, 2);
    }
    SplitLines(bytes.substr(m_Bom.size()));
}

void TIniText::SplitLines(std::string_view body)
{
    const size_t unit = m_Encoding == TEncoding::Utf16Le ? 2 : 1;
    auto isBreakAt = [&](size_t i, char c) { return body[i] == c && (unit == 1 || body[i + 1] == '\0'); };
    bool bBreakSeen = false;
    size_t start = 0;
    m_Lines.reserve(static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
    m_Raw.assign(body);
    m_Text.reserve(body.size() / unit);  // never more characters than units
    while (start < body.size()) {
        size_t end = start;
        if (unit == 1) {
            end = std::min(body.find('\n', start), body.size());
        } else {
            while (end + unit <= body.size() && !isBreakAt(end, '\n'))
                end += unit;
        }
        TLine line;
        line.bHasBreak = end + unit <= body.size();
        size_t textEnd = end;
        if (line.bHasBreak && textEnd >= start + unit && isBreakAt(textEnd - unit, '\r'))
            textEnd -= unit;
        if (line.bHasBreak && !bBreakSeen) {
            bBreakSeen = true;
            m_bCrLf = textEnd != end;
        }
        // A stray odd byte at the end of UTF-16 text stays in the raw line.
        end = line.bHasBreak ? end + unit : body.size();
        line.RawAt = start;
        line.RawSize = end - start;
        std::string_view content = body.substr(start, textEnd - start);
        line.TextAt = m_Text.size();
        if (unit == 2)
            DecodeUtf16Le(content, m_Text);
        else
            DecodeUtf8(content, m_Text);
        line.TextSize = m_Text.size() - line.TextAt;
        Describe(line);
        m_Lines.push_back(line);
        start = end;
    }
}

void TIniText::Describe(TLine& line) const
{
    const std::wstring_view text = TextOf(line);
    const TParsedLine parsed = ParseLine(text);
    line.Kind = parsed.Kind == TParsedLine::TKind::Header  ? TKind::Header
                : parsed.Kind == TParsedLine::TKind::Entry ? TKind::Entry
                                                           : TKind::Other;
    line.NameAt = line.TextAt + (parsed.Name.empty() ? 0 : static_cast<size_t>(parsed.Name.data() - text.data()));
    line.NameSize = parsed.Name.size();
    line.ValueAt = line.TextAt + (parsed.Value.empty() ? 0 : static_cast<size_t>(parsed.Value.data() - text.data()));
    line.ValueSize = parsed.Value.size();
}

bool TIniText::IsNamed(const TLine& line, std::wstring_view name) const
{
    return line.NameSize == name.size() && EqualNoCase(NameOf(line), name);
}

TIniText::TLocation TIniText::Locate(std::wstring_view section, std::wstring_view key) const
{
    TLocation location;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        const TLine& line = m_Lines[i];
        if (line.Kind == TKind::Header) {
            if (location.Header)
                break;
            if (IsNamed(line, section))
                location.Header = location.LastEntry = i;
        } else if (line.Kind == TKind::Entry && location.Header) {
            location.LastEntry = i;
            if (!location.Key && IsNamed(line, key))
                location.Key = i;
        }
    }
    return location;
}

std::optional<std::wstring> TIniText::FindValue(std::wstring_view section, std::wstring_view key) const
{
    TLocation location = Locate(section, key);
    if (!location.Key)
        return std::nullopt;
    return std::wstring(ValueOf(m_Lines[*location.Key]));
}

std::string TIniText::Encode(std::wstring_view text) const
{
    return m_Encoding == TEncoding::Utf16Le ? EncodeUtf16Le(text) : EncodeUtf8(text);
}

std::string TIniText::LineBreak() const
{
    return m_LineBreak.empty() ? Encode(m_bCrLf ? L"\r\n" : L"\n") : m_LineBreak;
}

TIniText::TLine TIniText::MakeLine(std::wstring_view text, bool withBreak)
{
    if (withBreak && m_LineBreak.empty())
        m_LineBreak = LineBreak();
    const std::string raw = withBreak ? Encode(text) + m_LineBreak : Encode(text);
    TLine line;
    line.RawAt = m_Raw.size();
    line.RawSize = raw.size();
    line.TextAt = m_Text.size();
    line.TextSize = text.size();
    line.bHasBreak = withBreak;
    m_Raw += raw;
    m_Text += text;
    Describe(line);
    return line;
}

void TIniText::SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    TLocation location = Locate(section, key);
    auto breakLineAt = [&](size_t i) {
        TLine& line = m_Lines[i];
        if (!line.bHasBreak) {
            const std::string raw = std::string(RawOf(line)) + LineBreak();
            line.RawAt = m_Raw.size();
            line.RawSize = raw.size();
            m_Raw += raw;
            line.bHasBreak = true;
        }
    };
    if (location.Key) {
        const size_t at = *location.Key;
        const std::wstring text = std::wstring(NameOf(m_Lines[at])) + L"=" + std::wstring(value);
        m_Lines[at] = MakeLine(text, m_Lines[at].bHasBreak);
        return;
    }
    std::wstring entry = std::wstring(key) + L"=" + std::wstring(value);
    if (location.Header) {
        breakLineAt(location.LastEntry);
        m_Lines.insert(m_Lines.begin() + static_cast<std::ptrdiff_t>(location.LastEntry) + 1, MakeLine(entry));
        return;
    }
    if (!m_Lines.empty())
        breakLineAt(m_Lines.size() - 1);
    m_Lines.push_back(MakeLine(L"[" + std::wstring(section) + L"]"));
    m_Lines.push_back(MakeLine(entry));
}

std::string TIniText::Serialize() const
{
    std::string bytes = m_Bom;
    bytes.reserve(m_Bom.size() + m_Raw.size());
    for (const TLine& line : m_Lines)
        bytes += RawOf(line);
    return bytes;
}

#endif
