/*
 * Runs a find over the problems of the open file and then steps through what it found. Typed
 * dialog boxes become criteria, SearchProblems compiles their text part once and tests the
 * problems in map order, and the matching ids land in a TFindState. FindNextProblem tests no
 * problem itself: it walks those stored ids and returns the messages, target and status for the
 * caller to act on, so a search has to fill the state first. A FEN that matches no start position
 * exactly gets a second pass that accepts near positions. Heuristic tests come last for a problem,
 * after its text and board tests have passed.
 */
#include "solving/tools/ProblemSearch.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <regex>

#include "core/Chessboard.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/FenReader.h"
#include "problems/PositionSimilarity.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemRegisters.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/tools/ProblemHeuristicsSearch.h"

TFindCriteria LastFindCriteria;
TFindState FindState;

namespace {

// Each entry does two jobs: it is the widest range the dialog accepts, and a range equal to it
// counts as no criterion. The entries follow the order of TMenCount, as MenRefusals, MenLines and
// TMenCounts::Value do, so a new count needs its place in all of them.
constexpr TFindRange NoConstraint[MC_COUNT] = {{3, 64}, {2, 64}, {2, 63}, {1, 63}, {1, 63}, {1, 63},
                                              {0, 62}, {0, 62}, {0, 62}, {0, 62}, {0, 62}, {0, 62}};
// The widest accepted range of moves, shown in the dialog as two empty boxes. Unlike the counts of
// men, the range of moves is tested even when it equals this default.
constexpr TFindRange NoMateConstraint{1, 300};

// The refusals of the twelve ranges, in TMenCount order: Polish, English, Ukrainian.
const wchar_t* const MenRefusals[MC_COUNT][3] = {
    {L"Niepoprawna liczba bierek na szachownicy.", L"Improper number of pieces on chessboard.",
     L"Неправильна кількість фігур і пішаків на шахівниці."},
    {L"Niepoprawna liczba figur na szachownicy.", L"Improper number of figures on chessboard.",
     L"Неправильна кількість фігур на шахівниці."},
    {L"Niepoprawna liczba białych bierek na szachownicy.", L"Improper number of white pieces on chessboard.",
     L"Неправильна кількість білих фігур і пішаків на шахівниці."},
    {L"Niepoprawna liczba czarnych bierek na szachownicy.", L"Improper number of black pieces on chessboard.",
     L"Неправильна кількість чорних фігур і пішаків на шахівниці."},
    {L"Niepoprawna liczba białych figur na szachownicy.", L"Improper number of white figures on chessboard.",
     L"Неправильна кількість білих фігур на шахівниці."},
    {L"Niepoprawna liczba czarnych figur na szachownicy.", L"Improper number of black figures on chessboard.",
     L"Неправильна кількість чорних фігур на шахівниці."},
    {L"Niepoprawna liczba figur ciężkich na szachownicy.", L"Improper number of major figures on chessboard.",
     L"Неправильна кількість важких фігур на шахівниці."},
    {L"Niepoprawna liczba białych figur ciężkich.", L"Improper number of white major figures.", L"Неправильна кількість білих важких фігур."},
    {L"Niepoprawna liczba czarnych figur ciężkich.", L"Improper number of black major figures.", L"Неправильна кількість чорних важких фігур."},
    {L"Niepoprawna liczba pionów na szachownicy.", L"Improper number of pawns on chessboard.", L"Неправильна кількість пішаків на шахівниці."},
    {L"Niepoprawna liczba białych pionów na szachownicy.", L"Improper number of white pawns on chessboard.",
     L"Неправильна кількість білих пішаків на шахівниці."},
    {L"Niepoprawna liczba czarnych pionów na szachownicy.", L"Improper number of black pawns on chessboard.",
     L"Неправильна кількість чорних пішаків на шахівниці."},
};
// The wording for RangeLine, in English whatever the language of the interface, and indexed like
// NoConstraint.
const char* const MenLines[MC_COUNT] = {
    "pieces on board", "figures on board", "white pieces on board", "black pieces on board",
    "white figures on board", "black figures on board", "major figures on board", "white major figures on board",
    "black major figures on board", "pawns on board", "white pawns on board", "black pawns on board",
};

// Strips blanks only, so tabs and line breaks stay. Text made of blanks alone becomes empty, which
// callers take as nothing typed.
std::wstring Trim(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// Works on its own copy and maps one character to one character under the current C locale. A
// search without case has to pass both the pattern and the description through it, or the two
// would not compare.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text) c = (wchar_t)std::towupper(c);
    return text;
}

// Callers compare the result whole with the part of a FEN before its first blank, so it must stay
// the placement field alone, without side to move or castling.
std::string StartPlacement(const TProblemContext& problem)
{
    char text[128] = {};
    problem.StartBoard->WriteFENChars(text, true, 1);
    return text;
}

struct TMenCounts {
    int Value[MC_COUNT];
};
// Black's numbers are what is left after White's are taken from the totals. With 5 figures, 4
// pawns, 3 white figures and 1 white pawn, there are 9 men, 4 white and 5 black, with 2 black
// figures and 3 black pawns. The majors come from the board's own piece counters instead of its
// squares, so those counters must agree with Fields.
TMenCounts CountMen(const TChessboard& b)
{
    u8 figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
    TChessboard::CountFiguresAndPawns(b.Fields, figures, pawns, whiteFigures, whitePawns);
    TMenCounts c{};
    c.Value[MC_MEN] = figures + pawns;
    c.Value[MC_FIGURES] = figures;
    c.Value[MC_WHITE_MEN] = whiteFigures + whitePawns;
    c.Value[MC_BLACK_MEN] = figures + pawns - whiteFigures - whitePawns;
    c.Value[MC_WHITE_FIGURES] = whiteFigures;
    c.Value[MC_BLACK_FIGURES] = figures - whiteFigures;
    c.Value[MC_WHITE_MAJORS] = b.WhiteQueens + b.WhiteRooks;
    c.Value[MC_BLACK_MAJORS] = b.BlackQueens + b.BlackRooks;
    c.Value[MC_MAJORS] = c.Value[MC_WHITE_MAJORS] + c.Value[MC_BLACK_MAJORS];
    c.Value[MC_PAWNS] = pawns;
    c.Value[MC_WHITE_PAWNS] = whitePawns;
    c.Value[MC_BLACK_PAWNS] = pawns - whitePawns;
    return c;
}

std::wstring RangeLine(const char* what, const TFindRange& range)
{
    return AnsiToWide(std::string("Search by num.of ") + what + ": from " + std::to_string(range.From) + " to " + std::to_string(range.To));
}

// Adds a line only for a criterion that differs from its default, so an unrestricted search gives
// an empty list. FindNextProblem shows these lines under its message that nothing was found. Case,
// regular expression and relaxed heuristics get no line.
std::vector<std::wstring> DescribeCriteria(const TFindCriteria& c, bool bSimilarOnly)
{
    std::vector<std::wstring> lines;
    if (bSimilarOnly)
        lines.push_back(SelectLanguageText(L"Tylko podobne pozycje", L"Similar positions only", L"Лише подібні позиції"));
    if (!c.FindText.empty())
        lines.push_back(SelectLanguageText(L"Szukanie zada\u0144 wg FEN lub z opisem zawieraj\u0105cym: ",
                                           L"Search for problems by FEN or with description containing: ",
                                           L"Пошук задач за FEN або з описом, що містить: ") + c.FindText);
    if (!c.Tag.empty())
        lines.push_back(SelectLanguageText(L"Szukanie zada\u0144 oznaczonych etykiet\u0105: ", L"Search for problems tagged/labelled with: ",
                                           L"Пошук задач, позначених тегом/міткою: ") + c.Tag);
    if (!c.FenText.empty())
        lines.push_back(SelectLanguageText(L"Szukanie wg kodu FEN: ", L"Search by FEN code: ", L"Пошук за кодом FEN: ") + AnsiToWide(c.FenText));
    if (!(c.Mate == NoMateConstraint))
        lines.push_back(SelectLanguageText(L"Szukanie wg warunku (liczby posuni\u0119\u0107) : od #", L"Search by stipulation (num.of moves) : from #",
                                           L"Пошук за умовою (кількість ходів) : від #") +
                        std::to_wstring(c.Mate.From) + SelectLanguageText(L" do #", L" to #", L" до #") + std::to_wstring(c.Mate.To));
    if (c.bBlackKingOnEdge)
        lines.push_back(SelectLanguageText(L"Szukanie pozycji z czarnym kr\u00f3lem na brzegu", L"Search positions when black king on band only",
                                           L"Пошук лише позицій з чорним королем на краю"));
    if (c.bUnsolvedOnly)
        lines.push_back(L"Search for unsolved problems only (solved problems are marked with book(s) sign in the left bottom corner)");
    for (int i = 0; i < MC_COUNT; ++i)
        if (!(c.Men[i] == NoConstraint[i])) lines.push_back(RangeLine(MenLines[i], c.Men[i]));
    if (c.Heuristic.Bit != 0) {
        std::string line = "Search by the following heuristics:";
        // Names the bits only: the Verify and Edge variants of a heuristic read the same here. The
        // shifted 1 is unsigned so that bit 31 can be tested too.
        for (int bit = 0; bit < 32; ++bit)
            if (c.Heuristic.Bit & (1u << bit)) line += std::string(" ") + GetSpecialHeuristicName(1u << bit);
        lines.push_back(AnsiToWide(line));
    }
    if (c.bForcedSafeModeOnly) lines.push_back(L"Search positions with forced SafeMode only");
    return lines;
}

// The compiled text tests of one search.
struct TTextTest {
    bool bFen = false;
    std::string Placement;          // the FEN's placement
    // The number of differences the second pass still accepts; it stays 0 when the text is not a
    // FEN.
    int SimilarLimit = 0;
    bool bPositionId = false;
    // Holds a position only when bPositionId is set.
    u8 IdSquares[64] = {};
    std::wstring Upper;             // for a search without case
    // Null unless a regular expression was asked for; PassesTextTest chooses its kind of
    // comparison by that.
    std::unique_ptr<std::wregex> Expression;
};

// Prepares the tests once, so that no pattern is parsed again for each problem. Several of them
// can be set for one text, and PassesTextTest decides which one counts.
TTextTest CompileTextTest(const TFindCriteria& c)
{
    TTextTest t;
    // With no text nothing is set. Since bFen then stays false, SearchProblems also ends after its
    // first pass.
    if (c.FindText.empty()) return t;
    // A bad pattern throws here, before the caller's state is touched.
    if (c.bRegularExpression)
        t.Expression = std::make_unique<std::wregex>(c.FindText, c.bCaseSensitive ? std::regex::ECMAScript
                                                                                 : std::regex::ECMAScript | std::regex::icase);
    const std::string narrow = WideToAnsi(Trim(c.FindText));
    if (CheckFENText(narrow)) {
        t.bFen = true;
        // Side to move, castling and the rest are dropped. A text without a blank is kept whole,
        // because find then gives npos.
        t.Placement = narrow.substr(0, narrow.find(' '));
        // The tolerance grows with the number of men: 4 men allow 4 / 5 + 1 = 1 difference, 12 men
        // allow 3 and 32 men allow 7. The added 1 keeps it above 0, the value that stands for the
        // exact pass.
        t.SimilarLimit = CountPlacementMen(t.Placement) / 5 + 1;
    }
    // A position id is the text as typed: an id with a blank beside it is searched as description text.
    const std::string typed = WideToAnsi(c.FindText);
    t.bPositionId = ParsePositionIdText(t.IdSquares, typed.c_str());
    if (!c.bCaseSensitive) t.Upper = Upper(c.FindText);
    return t;
}

// The kinds of text are tried in a fixed order: FEN, position id, regular expression, then plain
// text. A text that reads as a FEN is therefore matched against the board even when the regular
// expression box is ticked. `limit` and `bSimilarOnly` matter for a FEN only.
bool PassesTextTest(const TProblemContext& p, const TFindCriteria& c, const TTextTest& t, int limit, bool bSimilarOnly)
{
    if (c.FindText.empty()) return true;
    if (t.bFen) {
        const std::string placement = StartPlacement(p);
        // The exact pass. A search for similar positions accepts nothing here, which leaves the
        // list empty and so brings on the second pass.
        if (limit == 0) return !bSimilarOnly && placement == t.Placement;
        // The position searched for would have distance 0 and pass the limit, so it has to be
        // taken out before the distance is measured.
        if (bSimilarOnly && placement == t.Placement) return false;
        return GetPlacementDistance(*p.StartBoard, t.Placement, true) <= limit;
    }
    // All 64 squares must be equal; no tolerance and no transformed board is tried for an id.
    if (t.bPositionId) return std::equal(t.IdSquares, t.IdSquares + 64, p.StartBoard->Fields);
    if (t.Expression) return std::regex_search(p.Description, *t.Expression);
    if (c.bCaseSensitive) return p.Description.find(c.FindText) != std::wstring::npos;
    return Upper(p.Description).find(t.Upper) != std::wstring::npos;
}

// Every criterion that is set must hold, and the first that fails ends the test. The board is
// counted last, and only when a count is restricted.
bool PassesOtherTests(const TProblemContext& p, const TFindCriteria& c)
{
    if (!c.Tag.empty() && !p.Tags.count(c.Tag)) return false;
    // Unlike a FEN in FindText, this one must match exactly in both passes, though it too is
    // compared by placement only.
    if (!c.FenText.empty() && StartPlacement(p) != c.FenText.substr(0, c.FenText.find(' '))) return false;
    // Plies are rounded up to moves: 3 and 4 plies both make 2 moves, 5 plies make 3.
    const int moves = (p.Plies + 1) / 2;
    if (moves < c.Mate.From || moves > c.Mate.To) return false;
    if (c.bBlackKingOnEdge && p.StartBoard->BlackKingEdgeDistance() != 0) return false;
    if (c.bUnsolvedOnly && IsMarkedSolved(p)) return false;
    // Once one range is restricted, all twelve are checked, the default ones included. A board
    // with two men passes when no range is set, but fails the minimum of 3 men as soon as, say,
    // the pawns are restricted.
    bool bCounts = false;
    for (int i = 0; i < MC_COUNT; ++i) bCounts = bCounts || !(c.Men[i] == NoConstraint[i]);
    if (!bCounts) return true;
    const TMenCounts counts = CountMen(*p.StartBoard);
    for (int i = 0; i < MC_COUNT; ++i)
        if (counts.Value[i] < c.Men[i].From || counts.Value[i] > c.Men[i].To) return false;
    return true;
}

}  // namespace

// Builds the dialog's list in bit order, leaving out bits whose name is empty or starts with a
// dot. Two heuristics are split into three entries each, so an entry's number is not always a
// heuristic bit and has to go through DecodeFindHeuristicEntry.
std::vector<TFindHeuristicEntry> FindHeuristicEntries()
{
    std::vector<TFindHeuristicEntry> entries;
    for (int bit = 0; bit < 32; ++bit) {
        const u32 value = 1u << bit;
        const std::string name = GetSpecialHeuristicName(value);
        if (name.empty() || name[0] == '.') continue;
        if (value == SH_KEEPKINGONTHEEDGE) {
            // The numbers 4 to 6, and 511 to 513 below, are agreed with the switch in
            // DecodeFindHeuristicEntry and must change there as well. As 4 and 512 are also single
            // bits, no other listed heuristic may have either value.
            entries.push_back({L"SH_DONTLETKINGMOVE", 5});
            entries.push_back({L"SH_DONTLETKINGMOVE with exceptions", 6});
            entries.push_back({AnsiToWide(name), 4});
        } else if (value == SH_FINDFORCEDMATE) {
            entries.push_back({AnsiToWide(name + " without other heuristics"), 512});
            entries.push_back({AnsiToWide(name + " with other heuristics"), 513});
            entries.push_back({AnsiToWide(name + " partially with other heuristics"), 511});
        } else {
            entries.push_back({AnsiToWide(name), value});
        }
    }
    return entries;
}

// The reverse of FindHeuristicEntries. Entry 6, for example, becomes SH_KEEPKINGONTHEEDGE with
// Edge 2 and any Verify, while a number without a case of its own is taken as the heuristic bit
// itself, in any variant.
TFindHeuristic DecodeFindHeuristicEntry(uint32_t data)
{
    switch (data) {
    case 4: return {SH_KEEPKINGONTHEEDGE, kFindAnyVerify, 0};
    case 5: return {SH_KEEPKINGONTHEEDGE, kFindAnyVerify, 1};
    case 6: return {SH_KEEPKINGONTHEEDGE, kFindAnyVerify, 2};
    case 511: return {SH_FINDFORCEDMATE, 255, kFindAnyEdge};
    case 512: return {SH_FINDFORCEDMATE, 0, kFindAnyEdge};
    case 513: return {SH_FINDFORCEDMATE, 1, kFindAnyEdge};
    default: return {data, kFindAnyVerify, kFindAnyEdge};
    }
}

// Starts the counts at their widest ranges, so that fresh criteria restrict no number of men.
TFindCriteria::TFindCriteria() { std::copy(std::begin(NoConstraint), std::end(NoConstraint), Men.begin()); }

// The index is not checked: it must be from 0 to MC_COUNT - 1.
TFindRange NoConstraintMenRange(int index) { return NoConstraint[index]; }

// ErrorText has to go too: while it is set, FindNextProblem answers with it alone and never looks
// at the found ids.
void TFindState::Clear()
{
    CriteriaLines.clear();
    FoundIds.clear();
    Current.reset();
    Index = 0;
    OnlySimilar = 0;
    ErrorText.clear();
}

// Only an empty or blank box gives the default. Otherwise an optional sign and the digits after it
// are read up to the first other character: "12abc" gives 12, and "abc" gives 0, not the default.
// Whether the number is acceptable is left to the caller.
int ReadNumberOrDefault(const std::wstring& typed, int defaultValue)
{
    const std::wstring text = Trim(typed);
    if (text.empty()) return defaultValue;
    size_t i = 0;
    bool negative = false;
    if (text[i] == L'+' || text[i] == L'-') negative = text[i++] == L'-';
    long long value = 0;
    // The value is held at 2^31 after every digit, so the next multiplication by ten fits in 64
    // bits however many digits are typed.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) value = std::min(value * 10 + (text[i] - L'0'), 1LL << 31);
    // Brings the result into -2147483647 to 2147483647, so the conversion to int keeps its value.
    // A longer number becomes one of these ends, which the caller's range check then refuses.
    return (int)std::clamp(negative ? -value : value, -(1LL << 31) + 1, (1LL << 31) - 1);
}

// The way back from ReadFindDialogInput. Because that function stores values before it checks
// them, a refused number shows up here again as the user typed it, in plain digits.
TFindDialogInput FindCriteriaToDialogInput(const TFindCriteria& c)
{
    TFindDialogInput in;
    in.FindText = c.FindText;
    in.FenText = AnsiToWide(c.FenText);
    in.bCaseSensitive = c.bCaseSensitive;
    in.bRegularExpression = c.bRegularExpression;
    // A bound equal to its default becomes an empty box, which ReadNumberOrDefault turns into the
    // same default again. Moves from 1 to 5 show as an empty box and "5".
    const auto bound = [](int value, int none) { return value == none ? std::wstring() : std::to_wstring(value); };
    in.Mate[0] = bound(c.Mate.From, NoMateConstraint.From);
    in.Mate[1] = bound(c.Mate.To, NoMateConstraint.To);
    for (int i = 0; i < MC_COUNT; ++i) {
        in.Men[i][0] = bound(c.Men[i].From, NoConstraint[i].From);
        in.Men[i][1] = bound(c.Men[i].To, NoConstraint[i].To);
    }
    in.bBlackKingOnEdge = c.bBlackKingOnEdge;
    in.bUnsolvedOnly = c.bUnsolvedOnly;
    // The tag, the heuristic and its relaxed tick start empty at every opening; forced safe mode is kept.
    in.bForcedSafeModeOnly = c.bForcedSafeModeOnly;
    return in;
}

// Drops the outer blanks only if what is left is a FEN. In any other text they are part of what is
// searched for: " mate" should not match where no blank precedes the word.
std::wstring NormaliseFindText(const std::wstring& text)
{
    if (text.empty() || (text.front() != L' ' && text.back() != L' ')) return text;
    const size_t first = text.find_first_not_of(L' ');
    // Text of blanks alone has nothing to strip and is returned as it is.
    if (first == std::wstring::npos) return text;
    const std::wstring stripped = text.substr(first, text.find_last_not_of(L' ') - first + 1);
    return CheckFENText(WideToAnsi(stripped)) ? stripped : text;
}

// Returns false at the first box that does not pass, with the reason in `refusal`. Fields read
// after that point keep the values they had before the call, so `c` is then a mix of new and old
// and not ready for a search.
bool ReadFindDialogInput(const TFindDialogInput& in, TFindCriteria& c, std::wstring& refusal)
{
    // Each box is stored as it is read: a refusal keeps what was read before it, and the next opening of the
    // dialog shows it again.
    // Stored as typed: the blanks around a FEN are dropped only when the search runs (NormaliseFindText).
    c.FindText = in.FindText.substr(0, 254);
    c.FenText = WideToAnsi(Trim(in.FenText.substr(0, 254)));
    if (!c.FenText.empty() && !CheckFENText(c.FenText)) {
        refusal = SelectLanguageText(L"Niepoprawny kod FEN.", L"Improper FEN code.", L"Неправильний код FEN.");
        return false;
    }
    c.bCaseSensitive = in.bCaseSensitive;
    c.bRegularExpression = in.bRegularExpression;
    c.Mate = {ReadNumberOrDefault(in.Mate[0], NoMateConstraint.From), ReadNumberOrDefault(in.Mate[1], NoMateConstraint.To)};
    // The last comparison also catches a start beyond the maximum: from 400 with an empty second
    // box gives 400 to 300.
    if (c.Mate.From < NoMateConstraint.From || c.Mate.To > NoMateConstraint.To || c.Mate.From > c.Mate.To) {
        refusal = SelectLanguageText(L"Niepoprawna liczba posuni\u0119\u0107", L"Improper number of moves", L"Неправильна кількість ходів");
        // The limit is named only when the upper bound was the one exceeded; a reversed range or a
        // start below 1 gets the plain message.
        if (c.Mate.To > NoMateConstraint.To) refusal += L"\n\nmax = " + std::to_wstring(NoMateConstraint.To);
        return false;
    }
    for (int i = 0; i < MC_COUNT; ++i) {
        c.Men[i] = {ReadNumberOrDefault(in.Men[i][0], NoConstraint[i].From), ReadNumberOrDefault(in.Men[i][1], NoConstraint[i].To)};
        if (c.Men[i].From < NoConstraint[i].From || c.Men[i].To > NoConstraint[i].To || c.Men[i].From > c.Men[i].To) {
            refusal = SelectLanguageText(MenRefusals[i][0], MenRefusals[i][1], MenRefusals[i][2]);
            return false;
        }
    }
    c.bBlackKingOnEdge = in.bBlackKingOnEdge;
    c.bUnsolvedOnly = in.bUnsolvedOnly;
    c.bForcedSafeModeOnly = in.bForcedSafeModeOnly;
    // A chosen entry is the tag as the file has it; only a typed tag is cut.
    c.Tag = in.bTagChosen ? in.Tag : in.Tag.substr(0, 127);
    // Forgets the heuristic of the last reading, so that an empty box or an unknown name ends with
    // none.
    c.Heuristic = TFindHeuristic{};
    // A chosen entry, whatever its value. SH_ZUGZWANG's is the top bit: read as a signed number it would be
    // negative, taken for no entry, and the search would run without its heuristic and without asking first.
    if (in.HeuristicEntry) {
        c.Heuristic = DecodeFindHeuristicEntry(*in.HeuristicEntry);
    } else {
        // A typed name is a plain criterion of its bit; a name no bit has is none.
        const std::string typed = WideToAnsi(in.HeuristicText.substr(0, 127));
        // An empty text must not enter the loop: a bit can have an empty name, and it would match.
        for (int bit = 0; bit < 32 && !typed.empty(); ++bit)
            if (typed == GetSpecialHeuristicName(1u << bit)) c.Heuristic = TFindHeuristic{1u << bit, kFindAnyVerify, kFindAnyEdge};
    }
    // Must follow the heuristic and the safe mode above, since the criteria are judged as they
    // stand here. Without an analysis to run, the relaxed tick is dropped.
    c.bIncludeRelaxed = NeedsHeuristicAnalysis(c) && in.bIncludeRelaxed;
    return true;
}

// Counts every character that is neither a slash nor a digit, so it needs the placement field
// alone: "4k3/8/8/8/8/8/4P3/4K3" gives 3, but a side to move after it would be counted as well.
int CountPlacementMen(const std::string& placement)
{
    int men = 0;
    for (char ch : placement) men += !(ch == '/' || (ch >= '0' && ch <= '9'));
    return men;
}

u8 GetPlacementDistance(const TChessboard& board, const std::string& placement, bool bTryTransforms)
{
    return CountPositionDifferences(board, placement.c_str(), bTryTransforms);
}

// Only fills in the text. The text must read as a FEN for CompileTextTest to set a tolerance, and
// equal positions are left out only if SearchProblems is also called with bSimilarOnly.
TFindCriteria SimilarPositionCriteria(const std::string& placement)
{
    TFindCriteria c;
    c.FindText = AnsiToWide(placement);
    return c;
}

// Goes through the problems once for exact matches and, for a FEN without any, once more with a
// tolerance. `keepGoing` and `hooks` may be null and `logPath` empty: the search then cannot be
// stopped, reports no progress or writes no log. An invalid regular expression leaves by
// exception, with the state already emptied.
void SearchProblems(const TProblemMap& problems, const TFindCriteria& criteria, bool bSimilarOnly, TFindState& state,
                    const std::atomic<bool>* keepGoing, const std::string& logPath, const TProblemSearchHooks* hooks)
{
    // A search for forced safe mode judges every problem as a solve in quick mode would: the user's setting
    // comes back on every way out, a bad expression's included.
    struct TQuickModeScope {
        // Both values are fixed at construction, so the destructor restores exactly when the
        // constructor changed the setting.
        const bool bSet;
        const bool bSaved;
        explicit TQuickModeScope(bool bForcedSafeMode) : bSet(bForcedSafeMode), bSaved(EngineSettings.QuickMode.load())
        {
            if (bSet) EngineSettings.QuickMode = true;
        }
        ~TQuickModeScope()
        {
            if (bSet) EngineSettings.QuickMode = bSaved;
        }
    } quickMode(criteria.bForcedSafeModeOnly);
    // Both logs start empty with every search, whatever it searches by, and so does the state of the last search;
    // only then is the regular expression built, so that a bad one leaves no log of an earlier search behind.
    // The log is closed on every way out.
    if (hooks && !hooks->HeuristicsLogPath.empty())
        if (std::FILE* f = std::fopen(hooks->HeuristicsLogPath.c_str(), "w")) std::fclose(f);
    // A log that cannot be opened is a null pointer, and the search goes on without it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(logPath.empty() ? nullptr : std::fopen(logPath.c_str(), "w"), [](std::FILE* f) {
        return f ? std::fclose(f) : 0;
    });
    state.Clear();
    TTextTest test = CompileTextTest(criteria);
    // The criteria lines are written before the first pass rather than at the first problem's visit: a file
    // without problems has no first problem, and its "No problem found" must still list the criteria.
    state.CriteriaLines = DescribeCriteria(criteria, bSimilarOnly);
    const bool bHeuristics = NeedsHeuristicAnalysis(criteria);
    std::vector<int32_t> found;
    // Zero marks the exact pass; a value above zero is the tolerance of the second one.
    int limit = 0;
    // Every visit counts: the first problem's description visit and each test visit, of every pass, whether
    // or not the problem gets as far as its heuristic test; the progress reads this count.
    size_t visits = problems.empty() ? 0 : 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [id, problem] : problems) {
            // Leaves the current pass only. The condition after the loop reads the flag again, so
            // that a stopped search does not start the second pass.
            if (keepGoing && !keepGoing->load()) break;
            const size_t visitsBefore = visits++;
            if (!problem || !problem->StartBoard) continue;
            // These tests come before the heuristic analysis, so a problem they reject is never
            // analysed.
            if (!PassesTextTest(*problem, criteria, test, limit, bSimilarOnly) || !PassesOtherTests(*problem, criteria)) continue;
            std::string heuristicText;
            if (bHeuristics) {
                // The last line names the problem under analysis, should the analysis never come back.
                if (hooks && !hooks->HeuristicsLogPath.empty())
                    if (std::FILE* f = std::fopen(hooks->HeuristicsLogPath.c_str(), "a")) {
                        std::fprintf(f, "%d\n", (int)id);
                        std::fclose(f);
                    }
                // The first problem has count 1, so the 1st, 11th, 21st and so on report, provided
                // they get as far as this test. With 200 problems the 11th reports 11 / 200 =
                // 0.055.
                if (hooks && hooks->Progress && visitsBefore % 10 == 1)
                    hooks->Progress((double)visitsBefore / (double)problems.size(), (u32)found.size());
                // Without hooks no problem is known to be the current one, so each is analysed as
                // not current.
                if (!PassesHeuristicCriteria(*problem, criteria, !hooks || hooks->CurrentId != id, heuristicText)) continue;
            }
            // The ids keep the order of the map. FindNextProblem searches them by halving, so that
            // order has to be ascending.
            found.push_back(id);
            if (log) {
                std::fprintf(log.get(), "%d\n", (int)id);
                if (!heuristicText.empty()) std::fprintf(log.get(), "%s\n", heuristicText.c_str());
                // Writes the entry out at once, so the log shows the matches so far while the
                // search still runs.
                std::fflush(log.get());
            }
        }
        // A search by a heuristic runs one pass: no similar positions.
        if ((!found.empty() && limit == 0) || !test.bFen || criteria.Heuristic.Bit != 0 || (keepGoing && !keepGoing->load())) break;
        // The first pass gets here only with an empty list, so the second cannot add an id twice.
        limit = test.SimilarLimit;
    }
    // The result is handed over once, at the end; a stopped search keeps the matches made until
    // then.
    state.FoundIds = found;
    if (!found.empty()) state.Current = found.front();
    state.Index = 0;
    // A limit above zero means the matches come from the second pass. FindNextProblem changes the
    // 1 to 2 once it has told the user.
    state.OnlySimilar = !found.empty() && limit != 0 ? 1 : 0;
    // Find next and find previous follow the found ids.
    if (const auto refresh = GetSolvingWindowHooks().RefreshMenus) refresh();
}

// Picks the neighbour of `current` among the found ids and describes the step; moving there is the
// caller's task. `current` need not be a found problem, since the search is by value. FoundIds
// must be sorted in ascending order.
TFindStep FindNextProblem(TFindState& state, int32_t current, bool bFirst, bool bPrevious, bool bNoSimilarNote)
{
    TFindStep step;
    if (!state.ErrorText.empty()) {
        step.Messages.push_back(state.ErrorText);
        return step;
    }
    if (state.OnlySimilar == 1 && !bNoSimilarNote) {
        step.Messages.push_back(SelectLanguageText(L"Znaleziono tylko podobne pozycje", L"Only similar positions found",
                                                   L"Знайдено лише подібні позиції"));
        // Keeps the note from appearing at every step. The value stays above zero because the
        // status text below still has to speak of similar problems, and a call that suppresses the
        // note leaves it due for a later one.
        state.OnlySimilar = 2;
    }
    const std::vector<int32_t>& ids = state.FoundIds;
    const size_t n = ids.size();
    // The index is a running count of the steps from the first problem found: it moves by one only when the
    // step leaves the current problem for its neighbour among the found ones, and stays when the current
    // problem is not among them (the user went elsewhere meanwhile) or when there is nothing further.
    bool bTarget = false;
    int32_t target = 0;
    if (bFirst) {
        bTarget = n != 0;
        if (bTarget) target = ids.front();
        state.Index = 0;
    } else if (!bPrevious) {
        // With ids 3, 8, 15 and current 8, the search lands on 8 and moves on to 15. With current
        // 10 it lands on 15 at once, which is already the next one, so nothing is skipped.
        auto at = std::lower_bound(ids.begin(), ids.end(), current);
        const bool bOnCurrent = at != ids.end() && *at == current;
        if (bOnCurrent) ++at;
        bTarget = at != ids.end();
        if (bTarget) {
            target = *at;
            if (bOnCurrent && state.Index + 1 < n) ++state.Index;
        }
    } else {
        // The mirror case, with the target just before `at`. For ids 3, 8, 15 and current 8, `at`
        // starts at 15, steps back to 8 and gives 3; for current 10 it stays at 15 and gives 8.
        auto at = std::upper_bound(ids.begin(), ids.end(), current);
        const bool bOnCurrent = at != ids.begin() && *(at - 1) == current;
        if (bOnCurrent) --at;
        bTarget = at != ids.begin();
        if (bTarget) {
            target = *(at - 1);
            if (bOnCurrent && state.Index > 0) --state.Index;
        }
    }
    // Reached with an empty list and also when stepping past either end of a filled one; both get
    // the same text.
    if (!bTarget) {
        std::wstring text = SelectLanguageText(L"Nie znaleziono zadania spe\u0142niaj\u0105cego kryteria wyszukiwania",
                                               L"No problem found that matches search criteria",
                                               L"Не знайдено задачі, що відповідає критеріям пошуку");
        if (!state.CriteriaLines.empty()) {
            text += L"\n\n";
            for (const std::wstring& line : state.CriteriaLines) text += line + L"\n";
        }
        step.Messages.push_back(text);
        return step;
    }
    step.bMove = true;
    step.Target = target;
    const std::wstring count = std::to_wstring(n);
    if (bFirst) {
        step.Status = (state.OnlySimilar ? SelectLanguageText(L"Znaleziono podobne zadania: ", L"Found similar problems: ", L"Знайдено подібні задачі: ")
                                         : SelectLanguageText(L"Znaleziono zadania spe\u0142niaj\u0105ce kryteria: ",
                                                              L"Found problems that match criteria: ",
                                                              L"Знайдено задачі, що відповідають критеріям: ")) +
                      count;
        // With a single match there is nowhere to step to, so the keys are not mentioned.
        if (n >= 2)
            step.Status += SelectLanguageText(L" (F3/Shift+F3: nast\u0119pne/poprzednie pasuj\u0105ce zadanie)",
                                              L" (use F3/Shift+F3 to navigate to next/previous matching problem)",
                                              L" (F3/Shift+F3: перехід до наступної/попередньої відповідної задачі)");
    } else {
        // Index counts from 0 and is shown from 1. After a step from a problem outside the list it
        // has not moved, so the number shown is the running count and not necessarily the target's
        // place.
        step.Status = SelectLanguageText(L"Zadanie ", L"Problem ", L"Задача ") + std::to_wstring(state.Index + 1) +
                      SelectLanguageText(L" z ", L" of ", L" з ") + count +
                      SelectLanguageText(L" spe\u0142niaj\u0105cych kryteria", L" that match criteria", L", що відповідають критеріям");
    }
    return step;
}
