/*
 * Cuts problem text into lexems by moving the caller's pointer forward over a zero-terminated
 * buffer. GetLexem does the scanning for GetNextLexem and GetAlphanumericLexem, which drop what
 * follows a carriage return; the FEN functions scan for themselves, because '/' in a FEN does not
 * start a comment. No state is kept between calls, so a caller can save the pointer and put it
 * back to read a lexem again.
 */
#include "problems/ProblemLexer.h"

#include <cstring>

namespace {

const char* SkipBlankSpace(const char* p)
{
    while (*p && IsLexerBlank(*p)) ++p;
    return p;
}

// '^' and '_' continue a word but cannot begin one: "4^2" is one lexem, in which the THREADS
// option looks for the '^'.
bool IsWordChar(char c) { return IsLexerAlnum(c) || c == '^' || c == '_'; }

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        char a = *text, b = *prefix;
        if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

std::string CutAtCarriageReturn(std::string lexem)
{
    // With CR LF line ends a special line still carries its '\r'; "//#TAGS\r" must become
    // "//#TAGS" for the exact comparison in EndsHeader.
    const size_t cr = lexem.find('\r');
    if (cr != std::string::npos) lexem.erase(cr);
    return lexem;
}

} // namespace

bool IsLexerBlank(char c)
{
    // Where plain char is signed, the byte 0xA0 is negative and would not equal 160 without the
    // cast.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || (unsigned char)c == 0xA0;
}

bool IsLexerAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string GetLexem(const char*& text, bool bRequired, bool bSpecialLines)
{
    if (!text) return std::string();
    const char* const entry = text;
    const char* p = text;
    for (;;) {
        const char* beforeBlanks = p;
        p = SkipBlankSpace(p);
        if (!*p) {
            if (bRequired) throw std::string("Unexpected end of file.");
            text = beforeBlanks;
            return std::string();
        }
        if (IsLexerAlnum(*p)) {
            const char* start = p;
            while (IsWordChar(*p)) ++p;
            text = p;
            return std::string(start, p);
        }
        if (*p != '/') {
            // "s#12" thus comes apart as "s", "#" and "12".
            text = p + 1;
            return std::string(1, *p);
        }
        if (p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end) {
                if (bRequired) throw std::string("Unexpected end of file before comment closed.");
                // Back to the entry, so comments already skipped in this call are unread again
                // too.
                text = entry;
                return std::string();
            }
            p = end + 2;
            continue;
        }
        if (p[1] != '/') throw std::string("Unexpected lexem (slash).");
        const char* lineFeed = std::strchr(p, '\n');
        if (bSpecialLines && (p[2] == '!' || p[2] == '#' || p[2] == '@')) {
            const char* lineEnd = lineFeed ? lineFeed : p + std::strlen(p);
            const bool keep = p[2] != '@' || StartsWithNoCase(p, "//@SortIndications");
            if (keep) {
                text = lineFeed ? lineFeed + 1 : lineEnd;
                return std::string(p, lineEnd);
            }
            // Stops on the line feed or the final zero, so the next pass handles the end of the
            // text in the usual way.
            p = lineEnd;  // a "//@" line of another kind is a comment here
            continue;
        }
        if (!lineFeed) {
            if (bRequired) throw std::string("Unexpected end of file before comment closed.");
            text = entry;
            return std::string();
        }
        p = lineFeed + 1;
    }
}

std::string GetNextLexem(const char*& text, bool bRequired, bool bSpecialLines)
{
    return CutAtCarriageReturn(GetLexem(text, bRequired, bSpecialLines));
}

std::string GetAlphanumericLexem(const char*& text)
{
    std::string lexem = CutAtCarriageReturn(GetLexem(text, true, false));
    if (lexem.empty() || !IsLexerAlnum(lexem[0]))
        throw std::string("Alphanumeric identifier expected. Found: ") + lexem;
    return lexem;
}

std::string GetFENPlacementLexem(const char*& text)
{
    const char* p = SkipBlankSpace(text);
    if (!*p) throw std::string("Unexpected end of file.");
    const char* start = p;
    while (IsLexerAlnum(*p) || *p == '/') ++p;
    std::string lexem(start, p);
    p = SkipBlankSpace(p);
    if (!*p) throw std::string("Unexpected end of file.");
    text = p;
    return lexem;
}

std::string GetFENWord(const char*& text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n') ++p;
    // The stopping character stays unread: another call at a line feed returns an empty word
    // instead of running into the next line.
    text = p;
    return std::string(start, p);
}

bool IsClosingBracketNext(const char* text)
{
    if (!text) return false;
    while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
    return *text == '}';
}

void SplitWideText(const std::wstring& text, std::vector<std::wstring>& pieces, wchar_t separator)
{
    pieces.clear();
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(separator, start);
        if (pos == std::wstring::npos) break;
        pieces.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    // "a,,b," split at ',' gives "a", "" and "b"; an empty text gives no pieces.
    if (start < text.size()) pieces.push_back(text.substr(start));
}
