#include "problems/SortIndications.h"

#include <cstring>

#include "platform/TextUtils.h"
#include "core/FigureLetters.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ThrowInvalid(const char* originalText)
{
    if (!originalText || !*originalText)
        throw std::string(LanguageId == 0 ? "Niepoprawny opis SortIndication" : "Invalid description of SortIndication");
    throw std::string(LanguageId == 0 ? "Niepoprawny opis SortIndication: " : "Invalid description of SortIndication: ") +
          originalText;
}

// The square of a lower-case file letter and a rank digit: (letter - 'a') + 8 x (digit - '1'), modulo 256.
// An upper-case letter is no file letter here: 'E' gives a value off the board, and the hint is refused below.
u8 SquareFromChars(char file, char rank) { return (u8)((file - 'a') + 8 * (rank - '1')); }

// The two characters name a square of the board. A hint is not accepted with any other pair, although a square
// off the board would only match no move: the writer leaves such a square out, so a hint accepted with one would
// not read back (a to square left out makes the written list fail when it is read again, "e4-"; a from square
// left out reads back as any from square, "e9-e4" written as "-e4" would ask for every move to e4), and the sum
// modulo 256 also puts some pairs on a square they do not name ("i1" on a2, "E5" on e1, "aQ" on a1).
bool NamesBoardSquare(char file, char rank) { return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8'; }

void AppendSquare(std::string& out, u8 square)
{
    out.push_back((char)('a' + SquareFile(square)));
    out.push_back((char)('1' + SquareRank(square)));
}

char FigureTypeLetter(u8 type)
{
    switch (type & FT_TYPE_MASK) {
    case FT_KING: return 'K';
    case FT_BISHOP: return 'B';
    case FT_ROOK: return 'R';
    case FT_QUEEN: return 'Q';
    case FT_KNIGHT: return 'N';
    case FT_PAWN: return 'P';
    default: return '?';
    }
}

} // namespace

void ParseSortIndication(SortIndication& out, const char* text)
{
    if (!text || !*text) ThrowInvalid(text);
    std::string s = TrimBlanks(text);

    out.Check = 0;
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "++") == 0) {
        out.Check = 2;
        s.erase(s.size() - 2);
    } else if (!s.empty() && s.back() == '+') {
        out.Check = 1;
        s.pop_back();
    }
    size_t i = 0;
    out.Negated = 0;
    if (i < s.size() && s[i] == '~') {
        out.Negated = 1;
        ++i;
    }
    out.MoveNumber = 0;
    const size_t dot = s.find('.', i);
    if (dot != std::string::npos) {
        // The leading digits before the dot; a number beyond the field's range is refused rather than
        // stored wrapped.
        long number = 0;
        for (size_t k = i; k < dot && IsAsciiDigit(s[k]); ++k) {
            number = number * 10 + (s[k] - '0');
            if (number > 32767) ThrowInvalid(text);
        }
        out.MoveNumber = (i16)number;
        i = dot + 1;
    }
    while (i < s.size() && s[i] == ' ') ++i;

    out.Figure = 0;
    if (i < s.size() && IsAsciiLetter(s[i]) && !(i + 1 < s.size() && IsAsciiDigit(s[i + 1]))) {
        out.Figure = (u8)(FC_WHITE + FigureLetterToCode(s[i]));
        ++i;
    }
    std::string rest = s.substr(i);
    if (!rest.empty() && rest[0] == '0') {
        if (rest == "0-0") out.To = 6;
        else if (rest == "0-0-0") out.To = 2;
        else ThrowInvalid(text);
        out.From = 4;
        out.Capture = 0;
        out.Promotion = 0;
        return;
    }
    size_t p = 0;
    if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest.find_first_of(":>-") != std::string::npos) {
        if (!NamesBoardSquare(rest[0], rest[1])) ThrowInvalid(text);
        out.From = SquareFromChars(rest[0], rest[1]);
        p = 2;
    } else {
        out.From = 255;
    }
    out.Capture = 255;
    if (p < rest.size()) {
        if (rest[p] == ':') { out.Capture = 1; ++p; }
        else if (rest[p] == '>') { out.Capture = 0; ++p; }
        else if (rest[p] == '-') { ++p; }
    }
    if (rest.size() < p + 2 || !IsAsciiLetter(rest[p])) ThrowInvalid(text);
    if (!NamesBoardSquare(rest[p], rest[p + 1])) ThrowInvalid(text);
    out.To = SquareFromChars(rest[p], rest[p + 1]);
    out.Promotion = rest.size() > p + 2 ? FigureLetterToCode(rest[p + 2]) : 0;
    // A promotion to a pawn is refused: the writer gives the pawn's type as a blank, which does not read back
    // ("e7-e8 " is read as no promotion demand, "e7-e8 +" fails on the blank as a figure letter).
    if (out.Promotion == FT_PAWN) ThrowInvalid(text);
}

void ParseSortIndications(TSortIndicationMap& map, const std::string& text)
{
    TSortIndicationMap kept;
    kept.swap(map);
    try {
        const std::string trimmed = TrimBlanks(text);
        if (trimmed.empty()) return;
        std::vector<std::string> pieces;
        SplitString(trimmed, trimmed.find(',') != std::string::npos ? ',' : ';', pieces);
        for (const std::string& piece : pieces) {
            SortIndication indication;
            indication.CheckLine = 1;
            ParseSortIndication(indication, TrimBlanks(piece).c_str());
            map[indication.MoveNumber].push_back(indication);
        }
    } catch (...) {
        map.swap(kept);
        throw;
    }
}

std::string FormatSortIndication(const SortIndication& indication)
{
    std::string out;
    if (indication.Negated) out.push_back('~');
    if (indication.MoveNumber != 0) out += std::to_string(indication.MoveNumber) + ".";
    if (indication.Figure != 0)
        out.push_back(indication.Figure == WPAWN ? 'p' : FigureTypeLetter(indication.Figure));
    if (indication.From < 64) AppendSquare(out, indication.From);
    if (!(indication.Capture == 255 && indication.From == 255))
        out.push_back(indication.Capture == 1 ? ':' : indication.Capture == 0 ? '>' : '-');
    if (indication.To < 64) AppendSquare(out, indication.To);
    if (indication.Promotion != 0)
        out.push_back((indication.Promotion & FT_TYPE_MASK) == FT_PAWN ? ' ' : FigureTypeLetter(indication.Promotion));
    if (indication.Check >= 1) out.push_back('+');
    if (indication.Check == 2) out.push_back('+');
    return out;
}

std::string WriteSortIndications(const TSortIndicationMap& map)
{
    std::string out;
    for (const auto& [number, records] : map) {
        for (const SortIndication& record : records) {
            if (!out.empty()) out += "; ";
            out += FormatSortIndication(record);
        }
    }
    return out;
}
