#include "problems/Variants.h"

#include "platform/TextUtils.h"
#include "core/MoveText.h"

const wchar_t* const MainVariantNames[3] = {L"Wariant g\u0142\u00f3wny", L"Main variant",
                                            L"\u041e\u0441\u043d\u043e\u0432\u043d\u0438\u0439 \u0432\u0430\u0440\u0456\u0430\u043d\u0442"};

TVariantBoardServices VariantBoardServices;

namespace {

bool IsAsciiAlnum(wchar_t c)
{
    const unsigned low = (unsigned)c & 0xFF;
    return (low >= 'a' && low <= 'z') || (low >= 'A' && low <= 'Z') || (low >= '0' && low <= '9');
}

// Characters that would end a comment or a line early are replaced, so that what is written reads
// back as one item.
std::wstring SanitizeBracketed(const std::wstring& text, wchar_t close, wchar_t closeReplacement)
{
    std::wstring out = text;
    for (wchar_t& c : out) {
        if (c == close) c = closeReplacement;
        else if (c == L'\n' || c == L'\r') c = L' ';
    }
    return out;
}

// A '{' inside a name reads back as it stands (the name runs from the first '{' to the first '}').
std::wstring SanitizeName(const std::wstring& name)
{
    return SanitizeBracketed(name, L'}', L')');
}

// Plays the variant on a copy of the board for the marks; owns the boards it made.
class TVariantBoardWalk {
public:
    explicit TVariantBoardWalk(const TChessboard* board)
        : m_Current(board && VariantBoardServices.MakeMove ? board : nullptr)
    {
    }
    ~TVariantBoardWalk()
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it) Release(*it);
    }
    TVariantBoardWalk(const TVariantBoardWalk&) = delete;
    TVariantBoardWalk& operator=(const TVariantBoardWalk&) = delete;

    const TChessboard* Play(const std::string& moveText)
    {
        if (!m_Current) return nullptr;
        TChessboard* next = nullptr;
        try {
            next = VariantBoardServices.MakeMove(*m_Current, moveText.c_str());
        } catch (...) {
            next = nullptr;
        }
        if (next) m_Made.push_back(next);
        m_Current = next;
        return next;
    }

private:
    static void Release(TChessboard* board)
    {
        if (VariantBoardServices.ReleaseBoard) VariantBoardServices.ReleaseBoard(board);
    }

    const TChessboard* m_Current;
    std::vector<TChessboard*> m_Made;
};

std::wstring FormatMarks(const TChessboard& board, bool afterWhiteMove)
{
    const TVariantBoardServices& s = VariantBoardServices;
    const u8 kind = s.GetMateKind ? s.GetMateKind(board, true) : 0;
    if (kind >= 1 && kind <= 3) return L"x" + (s.GetMateKindText ? s.GetMateKindText(kind) : std::wstring());
    const i8 checker = board.IsWhiteToMove() ? board.WhiteKingChecker : board.BlackKingChecker;
    if (checker == DoubleCheck) return L"++";
    if (checker >= 0) return L"+";
    if (afterWhiteMove && s.IsBlackStalemated && s.IsBlackStalemated(board)) return L"=";
    return std::wstring();
}

// A move without its text (made by the program, not read) is written in the long form, which
// String2Move reads back.
std::string StoredMoveText(const TVariantMove& move)
{
    if (!move.Text.empty()) return move.Text;
    char buffer[8];
    Move2String(move.Move, buffer, WPAWN, false);
    return buffer;
}

bool MatchesCompareVariant(const TVariant* compare, size_t index, const TMove& move)
{
    return compare && index < compare->Moves.size() && IsSameMove(compare->Moves[index].Move, move);
}

} // namespace

bool IsMainVariantName(const std::wstring& name)
{
    for (const wchar_t* n : MainVariantNames)
        if (name == n) return true;
    return false;
}

const wchar_t* GetLocalMainVariantName()
{
    return MainVariantNames[(LanguageId == 0 || LanguageId == 2) ? LanguageId.load() : 1];
}

bool ReadVariantMoveItem(const wchar_t*& position, std::wstring& moveText, std::wstring& comment)
{
    const wchar_t* p = position;
    while (*p && *p != L'\n' && !IsAsciiAlnum(*p)) ++p;
    if (!*p || *p == L'\n') {
        position = p;
        return false;
    }
    const wchar_t* start = p;
    // A stray ']' also ends the move text, so that "[good]" after a blank fails on "good" itself.
    while (*p && *p != L' ' && *p != L'[' && *p != L']') ++p;
    moveText.assign(start, p);
    comment.clear();
    if (*p == L'[') {
        const wchar_t* commentStart = ++p;
        while (*p && *p != L']') ++p;
        comment.assign(commentStart, p);
        if (*p == L']') ++p;
    }
    position = p;
    return true;
}

void ParseVariantLine(TVariant& out, const std::wstring& line, bool localiseMainName)
{
    const size_t open = line.find(L'{');
    const size_t close = line.find(L'}');
    std::wstring name;
    size_t start = 0;
    if (open != std::wstring::npos && close != std::wstring::npos) {
        if (close < open) throw std::string("Invalid variant line: '}' before '{'");
        name = line.substr(open + 1, close - open - 1);
        start = close + 1;
    }
    if (localiseMainName && IsMainVariantName(name)) name = GetLocalMainVariantName();

    std::vector<TVariantMove> moves;
    const wchar_t* p = line.c_str() + start;
    std::wstring moveText, comment;
    while (ReadVariantMoveItem(p, moveText, comment)) {
        TVariantMove item;
        item.Text = WideToAnsi(moveText);
        String2Move(item.Move, item.Text.c_str(), moves.size() % 2 == 0);
        item.Move.SortKey = 0;
        item.Comment = comment;
        moves.push_back(std::move(item));
    }
    out.Name = std::move(name);
    out.Moves = std::move(moves);
}

std::wstring FormatVariantText(const TVariant& variant, bool withComments, i8 nameMode, bool withMoveNumbers,
                               const TVariant* compareA, const TVariant* compareB, const TChessboard* board,
                               bool boardNotation)
{
    std::wstring text;
    // The text without move numbers is the line that files and the clipboard hold: there a '}' or a line
    // break in the name would end the name early and the line would not read back, so the name is made
    // safe as the comments are. The text with move numbers is only shown (the status line) and keeps the
    // name as it stands.
    const auto name = [&](const std::wstring& n) { return withMoveNumbers ? n : SanitizeName(n); };
    if (nameMode == 0) {
        text = L"{" + name(variant.Name) + L"}";
    } else if (nameMode > 0) {
        const bool foreignMain = variant.Name == MainVariantNames[0] || variant.Name == MainVariantNames[2];
        text = L"{" + (foreignMain ? std::wstring(MainVariantNames[1]) : name(variant.Name)) + L"}";
    }
    bool sharedPrefix = compareA || compareB;
    bool firstAfterPrefix = false;
    TVariantBoardWalk walk(board);
    for (size_t i = 0; i < variant.Moves.size(); ++i) {
        const TVariantMove& move = variant.Moves[i];
        const TChessboard* after = walk.Play(StoredMoveText(move));
        if (sharedPrefix) {
            if (MatchesCompareVariant(compareA, i, move.Move) || MatchesCompareVariant(compareB, i, move.Move)) {
                firstAfterPrefix = true;
                continue;
            }
            sharedPrefix = false;
        }
        if (!text.empty()) text += L' ';
        const bool whiteMove = i % 2 == 0;
        if (withMoveNumbers) {
            const std::wstring number = std::to_wstring(i / 2 + 1);
            if (whiteMove) text += number + L".";
            else if (firstAfterPrefix || (i > 0 && !variant.Moves[i - 1].Comment.empty())) text += number + L". ...";
        }
        firstAfterPrefix = false;
        if (boardNotation && after && VariantBoardServices.GetLastMoveShortNotation)
            text += AnsiToWide(VariantBoardServices.GetLastMoveShortNotation(*after));
        else
            text += AnsiToWide(StoredMoveText(move));
        if (after) text += FormatMarks(*after, whiteMove);
        if (withComments && !move.Comment.empty()) {
            if (withMoveNumbers) text += L"(" + move.Comment + L")";
            else text += L"[" + SanitizeBracketed(move.Comment, L']', L')') + L"]";
        }
    }
    return text;
}

std::wstring FormatVariantsBlock(const TVariantMap& variants, i8 nameMode)
{
    if (variants.empty()) return std::wstring();
    std::wstring text = L"//!VARIANTS\n";
    for (const auto& [name, variant] : variants)
        text += L"//!" + FormatVariantText(variant, true, nameMode, false, nullptr, nullptr, nullptr, false) + L"\n";
    text += L"//!ENDVARIANTS\n";
    return text;
}

void RenameMainVariantForLanguage(TVariantMap& variants, int languageId)
{
    if (variants.empty()) return;
    const wchar_t* target = MainVariantNames[(languageId == 0 || languageId == 2) ? languageId : 1];
    for (const wchar_t* name : MainVariantNames) {
        if (name == std::wstring(target)) continue;
        auto it = variants.find(name);
        if (it == variants.end()) continue;
        if (variants.count(target)) return;  // never overwrite a variant already under the target name
        TVariant variant = std::move(it->second);
        variants.erase(it);
        variant.Name = target;
        variants.emplace(target, std::move(variant));
        return;
    }
}
