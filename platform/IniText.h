// The text of an ini file, for platforms without the private-profile calls.
//
// Lines keep their original bytes unless changed, so writing one key never alters the rest of the file,
// whatever its encoding (UTF-8 with or without a byte order mark, or UTF-16LE with one) or line endings.
#pragma once

#ifndef _WIN32

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TIniText {
public:
    explicit TIniText(std::string_view bytes = {});

    std::optional<std::wstring> FindValue(std::wstring_view section, std::wstring_view key) const;
    void SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    std::string Serialize() const;

private:
    enum class TEncoding { Utf8, Utf8Bom, Utf16Le };
    enum class TKind : unsigned char { Other, Header, Entry };
    struct TLine {
        std::string Raw;   // the line's bytes as stored, with its line break
        std::wstring Text; // decoded, without the line break
        bool bHasBreak = false;
        // What the text is and where its name and value stand in it, found once when the line is made (every
        // look-up passes over all lines).
        TKind Kind = TKind::Other;
        size_t NameAt = 0, NameSize = 0, ValueAt = 0, ValueSize = 0;
        std::wstring_view Name() const { return std::wstring_view(Text).substr(NameAt, NameSize); }
        std::wstring_view Value() const { return std::wstring_view(Text).substr(ValueAt, ValueSize); }
    };
    struct TLocation {
        std::optional<size_t> Header;  // index of the section's header line
        std::optional<size_t> Key;     // index of the key's line
        size_t LastEntry = 0;          // the section's last key line, or its header
    };

    TLocation Locate(std::wstring_view section, std::wstring_view key) const;
    std::string Encode(std::wstring_view text) const;
    std::string LineBreak() const;
    void SplitLines(std::string_view body);
    TLine MakeLine(std::wstring_view text) const;
    static void Describe(TLine& line);

    TEncoding m_Encoding = TEncoding::Utf8;
    std::string m_Bom;
    bool m_bCrLf = false;
    std::vector<TLine> m_Lines;
};

#endif
