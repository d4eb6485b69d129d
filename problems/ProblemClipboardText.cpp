#include "problems/ProblemClipboardText.h"

#include <array>
#include <cstring>
#include <memory>

#include "platform/TextUtils.h"
#include "core/ChessException.h"
#include "core/Fen.h"
#include "problems/FenReader.h"
#include "problems/ProblemBody.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemLexer.h"
#include "problems/ProblemRegisters.h"
#include "problems/ProblemTextEncoding.h"
#include "problems/Tags.h"

namespace {

constexpr size_t kMaxDescriptionUnits = 512;

// Cuts a text to a number of UTF-16 code units (a 32-bit wide character above U+FFFF counts two),
// never leaving half a surrogate pair.
std::wstring CutToUtf16Units(const std::wstring& text, size_t units)
{
    size_t used = 0, i = 0;
    for (; i < text.size(); ++i) {
        const unsigned long c = (unsigned long)text[i];
        size_t width = 1;
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) width = 2;
        } else if (c >= 0x10000) {
            width = 2;
        }
        if (used + width > units) break;
        used += width;
        if (sizeof(wchar_t) == 2 && width == 2) ++i;
    }
    return text.substr(0, i);
}

// Recognises "After N[*] move(s): " (or " moves: ") and returns its plies and the text after it.
bool FindSolutionComment(const std::wstring& description, i32& plies, std::wstring& rest)
{
    const size_t after = description.find(L"After ");
    if (after == std::wstring::npos) return false;
    const size_t start = after + 6;
    const size_t a = description.find(L" move(s): ", start);
    const size_t b = description.find(L" moves: ", start);
    const size_t marker = std::min(a, b);
    if (marker == std::wstring::npos) return false;
    std::wstring count = description.substr(start, marker - start);
    const bool star = !count.empty() && count.back() == L'*';
    if (star) count.pop_back();
    // Every character before the optional star is a digit; none at all counts as 0 moves. More than six
    // digits would overflow the conversion (an exception out of a clipboard copy) and name more plies than a
    // line can hold.
    if (count.size() > 6) return false;
    for (const wchar_t c : count)
        if (c < L'0' || c > L'9') return false;
    const i32 n = count.empty() ? 0 : (i32)std::stoul(count);
    plies = 2 * n - (star ? 1 : 0);
    rest = description.substr(marker + (marker == a ? 10 : 8));
    return true;
}

std::wstring FormatSolutionComment(u32 totalPlies)
{
    return L"After " + std::to_wstring((totalPlies + 1) / 2) + (totalPlies % 2 ? L"*" : L"") + L" move(s): ";
}

struct TSavedBoardState {
    u8 Fields[64];
    u16 PliesLeft, RootPliesLeft;
    std::set<std::wstring> Tags;
    TVariantMap Variants;
    TSortIndicationMap SortIndications;
    u16 Plies = 0, StipulationPlies = 0;
    std::array<u8, 64> RegisterRoot{};
};

[[noreturn]] void ThrowHeaderError()
{
    throw std::wstring(SelectLanguageText(L"Niepoprawny opis szachownicy", L"Invalid chessboard definition",
                                          L"\u041d\u0435\u0434\u0456\u0439\u0441\u043d\u0435 \u0432\u0438\u0437\u043d\u0430\u0447\u0435\u043d\u043d\u044f "
                                          L"\u0448\u0430\u0445\u043e\u0432\u043e\u0457 \u0434\u043e\u0448\u043a\u0438"));
}

u16 ReadClipboardHeader(const char*& text)
{
    if (GetNextLexem(text, false, false) != "#") ThrowHeaderError();
    const std::string word = GetAlphanumericLexem(text);
    // n is read like atoi. It is bounded all the same: 2n - 1 is held in 16 bits, so n of 0 would wrap to
    // 65,535 plies and a large n would wrap to a short stipulation, and a count beyond the ply stack's slots
    // would have the search index past them (and run with a depth of no meaning).
    long n = 0;
    for (size_t i = 0; i < word.size() && word[i] >= '0' && word[i] <= '9' && n <= 1000; ++i) n = n * 10 + (word[i] - '0');
    if (n < 1 || 2 * n - 1 > MaxStipulationPlies) throw "Invalid stipulation: #" + word;
    return (u16)(2 * n - 1);
}

std::string ReadClipboardVariants(TProblemContext& problem, const char*& text)
{
    problem.Variants.clear();
    for (;;) {
        std::string lexem = GetNextLexem(text, true, true);
        if (lexem == "//!ENDVARIANTS") return GetNextLexem(text, true, true);
        if (lexem.compare(0, 3, "//!") != 0) return lexem;
        TVariant variant;
        ParseVariantLine(variant, DecodeProblemText(lexem.substr(3), true), true);
        problem.Variants[variant.Name] = std::move(variant);
    }
}

std::wstring ReadClipboardDescription(const char*& text)
{
    const char* p = text;
    const char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    const char* lineFeed = std::strchr(end, '\n');
    if (!lineFeed) throw std::string("Invalid data");
    const std::wstring description = TrimWideChar(DecodeProblemText(std::string(p, end), true), L' ');
    text = lineFeed + 1;
    return description;
}

// A piece list of a problem text: at least one piece word. Returns the lexem that ended it.
std::string ReadClipboardPieceList(TChessboard& board, const char*& text, bool white)
{
    for (;;) {
        PlacePieceWord(board, GetAlphanumericLexem(text), white);
        std::string lexem = GetNextLexem(text, true, false);
        if (lexem != ",") return lexem;
    }
}

std::string ReadClipboardPosition(TChessboard& board, const char*& text, const std::string& identifier)
{
    if (identifier == "FEN") {
        if (GetNextLexem(text, true, false) != ":") throw std::string("Colon ':' expected after FEN identifier.");
        const std::string placement = GetFENPlacementLexem(text);
        bool restricted = false, enPassant = false;
        ParseFEN(board, placement.c_str(), restricted, enPassant);
        return GetNextLexem(text, true, false);
    }
    if (!IsWhiteListIdentifier(identifier)) throw std::string("White figures identifier expected (W, WH or WHITE).");
    if (GetNextLexem(text, true, false) != ":") throw std::string("Colon ':' expected after white figures identifier.");
    if (!IsBlackListIdentifier(UpperCaseLexem(ReadClipboardPieceList(board, text, true))))
        throw std::string("Black figures identifier expected (B, BL or BLACK).");
    if (GetNextLexem(text, true, false) != ":") throw std::string("Colon expected after black figures identifier.");
    return ReadClipboardPieceList(board, text, false);
}

std::wstring ParseProblemTextParts(TChessboard& board, const char* text)
{
    TProblemContext* problem = board.Problem;
    const u16 plies = ReadClipboardHeader(text);
    board.PliesLeft = board.RootPliesLeft = plies;
    std::string lexem = GetNextLexem(text, true, problem != nullptr);
    if (problem) {
        if (lexem == "//#TAGS") {
            problem->Tags.clear();
            lexem = ReadTagLines(text, problem->Tags, true);
        }
        if (lexem == "//!VARIANTS") lexem = ReadClipboardVariants(*problem, text);
        static const std::string kSortPrefix = "//@SortIndications: ";
        if (lexem.compare(0, kSortPrefix.size(), kSortPrefix) == 0) {
            ParseSortIndications(problem->SortIndications, lexem.substr(kSortPrefix.size()));
            lexem = GetNextLexem(text, true, true);
        }
    }
    if (lexem != "{") throw std::string("Opening bracket expected.");
    std::wstring description;
    std::string identifier = UpperCaseLexem(GetAlphanumericLexem(text));
    if (identifier == "D" || identifier == "DESC" || identifier == "DESCRIPTION") {
        if (GetNextLexem(text, true, false) != ":") throw std::string("Colon ':' expected after description identifier.");
        description = ReadClipboardDescription(text);
        identifier = UpperCaseLexem(GetAlphanumericLexem(text));
    }
    if (ReadClipboardPosition(board, text, identifier) != "}") throw std::string("Closing bracket expected.");
    board.CheckPositionValidity(true);
    if (problem) {
        problem->SetStipulation((i16)(board.RootPliesLeft / 2 + 1));
        TieSolvedProblemRegister(*problem, board.Fields);
    }
    return description;
}

} // namespace

std::wstring AddSolutionComment(const std::wstring& description, u16 played)
{
    i32 existing = 0;
    std::wstring rest;
    // "After * move(s): " stands for -1 plies: a position at least one ply into the solution makes the total 0
    // or more.
    if (FindSolutionComment(description, existing, rest) && existing + played >= 0)
        return FormatSolutionComment((u32)(existing + played)) + rest;
    return FormatSolutionComment(played) + description;
}

std::wstring WriteProblemText(const TChessboard& board, bool withVariants, i8 variantNameMode, bool withTags)
{
    const TProblemContext* problem = board.Problem;
    const bool atStart = board.PliesLeft == board.RootPliesLeft;
    std::wstring description = problem ? problem->Description : std::wstring();
    if (!atStart) description = AddSolutionComment(description, (u16)(board.RootPliesLeft - board.PliesLeft));
    // Cut to its first 512 UTF-16 units. Its line breaks become blanks as well: the reader takes the
    // description up to the first carriage return or line feed, so the rest of a description of several lines
    // would be read as the body's next item and the copied problem would not read back.
    description = ToSingleLine(CutToUtf16Units(description, kMaxDescriptionUnits));

    std::wstring text = L"#" + std::to_wstring(board.PliesLeft / 2 + 1) + L"\n";
    if (problem && withTags) text += FormatTagsBlock(*problem);
    if (problem && withVariants && atStart) {
        text += FormatVariantsBlock(problem->Variants, variantNameMode);
        if (!problem->SortIndications.empty())
            text += L"//@SortIndications: " + AnsiToWide(WriteSortIndications(problem->SortIndications)) + L"\n";
    }
    text += L"{  Description: " + description + L"\n";
    text += L"  FEN: " + AnsiToWide(GetFENString(board, true)) + L"\n";
    text += L"}";
    return text;
}

std::wstring WriteSolvedProblemText(u16 pliesPlayed, u16 pliesLeft, const wchar_t* description, const u8 squares[64])
{
    try {
        auto problem = std::make_unique<TProblemContext>();
        problem->Description = L"After " + std::to_wstring((pliesPlayed + 1) / 2) + (pliesLeft % 2 == 0 ? L"*" : L"") +
                               L" move(s): " + (description ? description : L"");
        problem->Plies = problem->StipulationPlies = (u16)(pliesLeft % 2 == 0 ? pliesLeft + 1 : pliesLeft);
        TChessboard& board = *problem->StartBoard;
        board.PliesLeft = board.RootPliesLeft = pliesLeft;
        std::memcpy(board.Fields, squares, 64);
        return WriteProblemText(board, true, 0, true);
    } catch (...) {
        return std::wstring();
    }
}

std::wstring ParseProblemText(TChessboard& board, const char* text)
{
    TProblemContext* problem = board.Problem;
    TSavedBoardState saved;
    std::memcpy(saved.Fields, board.Fields, 64);
    saved.PliesLeft = board.PliesLeft;
    saved.RootPliesLeft = board.RootPliesLeft;
    if (problem) {
        saved.Tags = problem->Tags;
        saved.Variants = problem->Variants;
        saved.SortIndications = problem->SortIndications;
        saved.Plies = problem->Plies;
        saved.StipulationPlies = problem->StipulationPlies;
        saved.RegisterRoot = SolvedProblemRegisterRoot(*problem);
        problem->Tags.clear();
        problem->Variants.clear();
        problem->SortIndications.clear();
    }
    std::memset(board.Fields, 0, 64);
    try {
        return ParseProblemTextParts(board, text ? text : "");
    } catch (...) {
        // Whatever ends the read, an allocation failure included, the board and the problem go back as they
        // were: left with its squares emptied, the user's position would be lost. The sort indications,
        // emptied with the tags and variants, go back too (a failed paste would otherwise delete them), and
        // the board's counters and king squares are computed again from the squares put back, so that they
        // do not describe the emptied board.
        std::memcpy(board.Fields, saved.Fields, 64);
        board.PliesLeft = saved.PliesLeft;
        board.RootPliesLeft = saved.RootPliesLeft;
        board.RecomputeFromSquares(false);
        if (problem) {
            problem->Tags = std::move(saved.Tags);
            problem->Variants = std::move(saved.Variants);
            problem->SortIndications = std::move(saved.SortIndications);
            // A read that fails when the new position's solved-problem files contradict themselves has set the
            // stipulation and moved the register to the new position already: both go back too, or the problem
            // would keep the pasted stipulation, and a register of another position, under a failed paste.
            problem->Plies = saved.Plies;
            problem->StipulationPlies = saved.StipulationPlies;
            if (SolvedProblemRegisterRoot(*problem) != saved.RegisterRoot)
                (void)TieSolvedProblemRegisterOrMessage(*problem, saved.RegisterRoot.data());
        }
        throw;
    }
}
