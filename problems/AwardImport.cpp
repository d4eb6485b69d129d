/*
 * Turns pasted lines into an award record and then writes that record into a board and its
 * problem. ParseAwardText trims each line and puts it through tests in a fixed order: prize,
 * reference (first line only), stipulation, further references, FEN, year, authors; a line goes on
 * to the next test until one claims it. Parsing changes no board of the caller.
 * ComposeSourceAndPrizeTags does that, passing over what the record lacks.
 */
#include "problems/AwardImport.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <vector>

#include "platform/TextUtils.h"
#include "problems/FenReader.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemLexer.h"

namespace {

// A shared award is filed under its best place: "2nd-3rd Prize" stands in the row of 2. Starts
// must open the line, while Contains may stand anywhere in it.
struct TPrizePhrases {
    u16 Prize;
    const wchar_t* Starts[4];
    const wchar_t* Contains[2];
};

constexpr TPrizePhrases kPrizePhrases[] = {
    {1, {L"1st Prize", L"1st Place", L"1st-2nd Prize", L"1st-3rd Prize"}, {L"1. Preis", L"1. Platz"}},
    {2, {L"2nd Prize", L"2nd Place", L"2nd-3rd Prize", L"2nd-4th Prize"}, {L"2. Preis", L"2. Platz"}},
    {3, {L"3rd Prize", L"3rd Place", L"3rd-4th Prize", L"3rd-5th Prize"}, {L"3. Preis", L"3. Platz"}},
};

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Leading decimal digits, as atoi reads them (0 when there are none); large values are capped.
long ReadNumber(const std::wstring& text, size_t start)
{
    long value = 0;
    for (size_t i = start; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - L'0');
        // Stopping here keeps the value at or below 1000000009, which fits a 32-bit long and still
        // lets 2 * n - 1 be formed in 32 bits.
        if (value > 100000000) break;
    }
    return value;
}

u16 FindPrize(const std::wstring& line)
{
    for (const TPrizePhrases& p : kPrizePhrases) {
        for (const wchar_t* s : p.Starts)
            if (StartsWith(line, s)) return p.Prize;
        for (const wchar_t* c : p.Contains)
            if (line.find(c) != std::wstring::npos) return p.Prize;
    }
    return 0;
}

bool IsYear(long value) { return value >= 1000 && value <= 2999; }

// Gives 0 for a line without a year. A line that is just "1987" needs its own test, since
// FindYearInText finds a year only behind a separator.
i32 FindYearOfLine(const std::wstring& line)
{
    const bool fourDigitStart = line.size() == 4 && (line[0] == L'1' || line[0] == L'2');
    if (fourDigitStart && IsYear(ReadNumber(line, 0))) return (i32)ReadNumber(line, 0);
    size_t match = FindYearInText(line, fourDigitStart ? 1 : 0);
    long candidate = 0;
    while (match != std::wstring::npos) {
        // The pattern also accepts '|' as first character and does not look past the fourth digit.
        // Reading the whole number sorts such hits out: " 19875" gives 19875 and " |987" gives 0,
        // so the search moves on.
        candidate = ReadNumber(line, match + 1);
        if (IsYear(candidate)) break;
        match = FindYearInText(line, match + 2);
    }
    if (match == std::wstring::npos) return 0;
    // "No. 12. 1987 (1988)": a year after a number ending in '.' is the number, the later
    // one the year.
    const size_t later = FindYearInText(line, match + 1);
    if (later != std::wstring::npos && IsYear(ReadNumber(line, later + 1))) {
        // In the example match is 7, the blank before 1987; stepping back reaches the '.' at 6, so
        // 1988 is the answer. Without a '.' there the first year stands.
        size_t k = match;
        while (k > 0 && (line[k] == L' ' || line[k] == L'\t')) --k;
        if (line[k] == L'.') return (i32)ReadNumber(line, later + 1);
    }
    return (i32)candidate;
}

std::wstring TrimLine(const std::wstring& line)
{
    std::wstring s = TrimWideChar(line, L'\r');
    s = TrimWideChar(s, L' ');
    s = TrimWideChar(s, L'\t');
    return TrimWideChar(s, L'>');
}

void AppendJoined(std::wstring& list, const std::wstring& item)
{
    if (!list.empty()) list += L", ";
    list += item;
}

// After a first line with a "P" reference, a whole line is taken as authors if it has a blank and
// no digit. Elsewhere the line must split into two pieces at the comma, and "Surname, Given" is
// stored as "Given Surname". Further author lines are appended.
bool TryAuthorLine(const std::wstring& line, bool pdbPage, TAwardRecord& record)
{
    if (pdbPage) {
        const bool hasDigit = std::any_of(line.begin(), line.end(), IsDigit);
        if (line.find(L' ') == std::wstring::npos || hasDigit) return false;
        AppendJoined(record.Authors, line);
        return true;
    }
    if (line.find(L", ") == std::wstring::npos) return false;
    std::vector<std::wstring> pieces;
    SplitWideText(line, pieces, L',');
    if (pieces.size() != 2) return false;
    for (std::wstring& piece : pieces) piece = TrimWideChar(piece, L' ');
    if ((!pieces[0].empty() && IsDigit(pieces[0][0])) || (!pieces[1].empty() && IsDigit(pieces[1][0]))) return false;
    AppendJoined(record.Authors, pieces[1] + L" " + pieces[0]);
    return true;
}

} // namespace

// The pattern [\s|\t|\(\/][1|2][0-9][0-9][0-9], matched by hand: a separator (white space, '|', '('
// or '/'), then '1', '2' or '|', then three digits.
size_t FindYearInText(const std::wstring& text, size_t start)
{
    const auto isSeparator = [](wchar_t c) { return std::iswspace((wint_t)c) || c == L'|' || c == L'(' || c == L'/'; };
    // Five characters are read from i on, so the bound keeps text[i + 4] inside. For "x (1987)"
    // the answer is 2, the '('.
    for (size_t i = start; i + 5 <= text.size(); ++i) {
        if (!isSeparator(text[i])) continue;
        const wchar_t lead = text[i + 1];
        if ((lead == L'1' || lead == L'2' || lead == L'|') && IsDigit(text[i + 2]) && IsDigit(text[i + 3]) && IsDigit(text[i + 4]))
            return i;
    }
    return std::wstring::npos;
}

// The prefix gives way to a letter for the database, except that a PDB number stays as written:
// "Meson: 123" becomes "M123". Any other line gives an empty text.
std::wstring ParseDatabaseReferences(const std::wstring& line)
{
    if (StartsWith(line, L"Albrecht: ")) return L"A" + line.substr(10);
    if (StartsWith(line, L"PDB: ")) return line.substr(5);
    if (StartsWith(line, L"Meson: ")) return L"M" + line.substr(7);
    return std::wstring();
}

// Without a colon the first word is returned; "Meson: 42 x" gives "42".
std::wstring GetWordAfterColon(const std::wstring& line)
{
    const std::string text = WideToAnsi(line);
    size_t start = 0;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        start = colon + 1;
        while (start < text.size() && text[start] == ' ') ++start;
    }
    const size_t end = text.find(' ', start);
    return AnsiToWide(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

bool HasFENInParentheses(const std::wstring& line)
{
    const size_t open = line.find(L'(');
    const size_t close = line.find(L')');
    if (open == std::wstring::npos || close == std::wstring::npos || open > close) return false;
    return CheckFENText(WideToAnsi(line.substr(open + 1)));
}

// Goes by the last word: "P123" is kept, "123" becomes "Y123", and a lone "P" does not count. Only
// then is a FEN in parentheses tried, as that sets up a whole scratch board.
std::wstring ParseFirstLineReference(const std::wstring& line)
{
    std::vector<std::wstring> pieces;
    SplitWideText(line, pieces, L' ');
    if (pieces.empty()) return std::wstring();
    const std::wstring& w = pieces.back();
    const size_t digitsStart = (!w.empty() && w[0] == L'P') ? 1 : 0;
    if (w.size() > digitsStart && std::all_of(w.begin() + (std::ptrdiff_t)digitsStart, w.end(), IsDigit))
        return digitsStart ? w : L"Y" + w;
    if (HasFENInParentheses(line)) return L"M" + GetWordAfterColon(line);
    return std::wstring();
}

TAwardRecord ParseAwardText(const std::wstring& text)
{
    TAwardRecord record;
    std::vector<std::wstring> lines;
    SplitWideText(text, lines, L'\n');
    bool pdbPage = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring line = TrimLine(lines[i]);
        // No continue here: the same line may also supply a year or another part.
        if (const u16 prize = FindPrize(line)) {
            record.Prize = prize;
            record.Found = true;
        }
        if (i == 0) {
            const std::wstring reference = ParseFirstLineReference(line);
            if (!reference.empty()) {
                record.References = reference;
                pdbPage = reference[0] == L'P';
                record.Found = true;
                continue;
            }
        }
        if (!line.empty() && line[0] == L'#' && ReadNumber(line, 1) != 0) {
            record.MateMoves = (i32)ReadNumber(line, 1);
            record.Found = true;
            continue;
        }
        // Database lines count only once the first line has given a reference.
        if (!record.References.empty()) {
            const std::wstring reference = ParseDatabaseReferences(line);
            if (!reference.empty()) record.References += L", " + reference;
        }
        // Must precede the year test: '/' is a separator there, so a rank such as "/1111K3" would
        // read as the year 1111.
        if (IsFENPlacementText(line)) {
            record.FEN = WideToAnsi(line);
            record.Found = true;
            continue;
        }
        if (const i32 year = FindYearOfLine(line)) {
            record.Year = year;
            record.Found = true;
            continue;
        }
        if (TryAuthorLine(line, pdbPage, record)) record.Found = true;
    }
    return record;
}

void ComposeSourceAndPrizeTags(TChessboard& board, const TAwardRecord& record)
{
    TProblemContext* problem = board.Problem;
    const i32 n = record.MateMoves;
    // A stipulation the ply stack cannot hold is not taken over.
    if (n > 0 && 2 * n - 1 <= MaxStipulationPlies) {
        // "#3" gives 5 plies: three moves of one side and the two replies between them.
        const u16 plies = (u16)(2 * n - 1);
        if (problem) problem->Plies = problem->StipulationPlies = plies;
        board.PliesLeft = board.RootPliesLeft = plies;
    }
    if (problem && (!record.Authors.empty() || !record.References.empty() || record.Year != 0)) {
        std::wstring description = record.Authors;
        if (record.Year != 0) AppendJoined(description, std::to_wstring(record.Year));
        if (!record.References.empty()) AppendJoined(description, record.References);
        problem->Description = description;
    }
    // The range check also guards the index into the three tags.
    if (problem && record.Prize >= 1 && record.Prize <= 3) {
        static const wchar_t* const kPrizeTags[3] = {L"1st prize", L"2nd prize", L"3rd prize"};
        problem->Tags.insert(kPrizeTags[record.Prize - 1]);
    }
    if (!record.FEN.empty()) {
        // Read into a copy: a position that the legality check refuses must not reach the board.
        TChessboard scratch = board;
        bool restricted = false, enPassant = false;
        if (ParseFEN(scratch, record.FEN.c_str(), restricted, enPassant)) board = scratch;
    }
}
