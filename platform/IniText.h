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
    // A line's bytes and text stand in the buffers of the whole text (a line apiece took two allocations of its
    // own, which made reading a file cost many times its parsing).
    struct TLine {
        size_t RawAt = 0, RawSize = 0;    // the line's bytes as stored, with its line break, in m_Raw
        size_t TextAt = 0, TextSize = 0;  // decoded, without the line break, in m_Text
        bool bHasBreak = false;
        // What the text is and where its name and value stand in m_Text, found once when the line is made (every
        // look-up passes over all lines).
        TKind Kind = TKind::Other;
        size_t NameAt = 0, NameSize = 0, ValueAt = 0, ValueSize = 0;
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
    // A new line of the text, with a line break or without; its bytes and text go to the ends of the buffers.
    TLine MakeLine(std::wstring_view text, bool withBreak = true);
    void Describe(TLine& line) const;
    std::string_view RawOf(const TLine& line) const { return std::string_view(m_Raw).substr(line.RawAt, line.RawSize); }
    std::wstring_view TextOf(const TLine& line) const { return std::wstring_view(m_Text).substr(line.TextAt, line.TextSize); }
    std::wstring_view NameOf(const TLine& line) const { return std::wstring_view(m_Text).substr(line.NameAt, line.NameSize); }
    std::wstring_view ValueOf(const TLine& line) const { return std::wstring_view(m_Text).substr(line.ValueAt, line.ValueSize); }
    bool IsNamed(const TLine& line, std::wstring_view name) const;

    TEncoding m_Encoding = TEncoding::Utf8;
    std::string m_Bom;
    bool m_bCrLf = false;
    std::vector<TLine> m_Lines;
    // The lines' bytes and texts: those read first, in file order, then those of lines made or changed since.
    std::string m_Raw;
    std::wstring m_Text;
    std::string m_LineBreak;  // the encoded line break of the text, made at the first new line
};

#endif
