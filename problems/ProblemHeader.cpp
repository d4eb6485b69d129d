#include "problems/ProblemHeader.h"

#include <cstdlib>
#include <cstring>

#include "problems/ProblemContext.h"
#include "problems/ProblemLexer.h"
#include "core/SpecialHeuristicNames.h"

namespace {

std::string ToUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return text;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = (char)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = (char)(y - 'a' + 'A');
        if (x != y) return false;
    }
    return *a == *b;
}

// The leading digits of a text as a number, as atoi reads them; `overflow` is set above `limit`.
long long LeadingNumber(const std::string& text, size_t start, long long limit, bool& overflow)
{
    long long value = 0;
    overflow = false;
    for (size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            overflow = true;
            return limit;
        }
    }
    return value;
}

// A number argument of an option word, read from the next lexem. Values outside [minimum, maximum]
// are refused: they would be stored cut to the field's width otherwise.
long long ReadNumberArgument(const char*& text, const char* keyword, long long minimum, long long maximum)
{
    const std::string lexem = GetNextLexem(text, true, false);
    bool overflow;
    const long long value = LeadingNumber(lexem, 0, maximum, overflow);
    if (overflow || value < minimum)
        throw std::string("Invalid number after ") + keyword + ": " + lexem;
    return value;
}

void ReadThreads(TProblemContext& problem, const char*& text)
{
    const std::string lexem = GetNextLexem(text, true, false);
    bool overflow;
    const long long threads = LeadingNumber(lexem, 0, 254, overflow);
    if (overflow || threads < 1) throw std::string("Invalid number after THREADS: ") + lexem;
    problem.FileThreads = (u8)threads;
    const size_t caret = lexem.find('^');
    if (caret == std::string::npos) return;
    const long long levels = LeadingNumber(lexem, caret + 1, 254, overflow);
    if (overflow) throw std::string("Invalid number after THREADS: ") + lexem;
    problem.FileThreadLevels = (u8)levels;
}

void ReadGuiCheckCount(TProblemContext& problem, const char*& text)
{
    const char* before = text;
    const std::string lexem = GetNextLexem(text, true, false);
    bool overflow;
    const long long count = LeadingNumber(lexem, 0, 65535, overflow);
    if (overflow) throw std::string("Invalid number after GUICHECK: ") + lexem;
    if (count >= 1) {
        problem.GuiCheckCount = (u16)count;
    } else {
        problem.GuiCheckCount = 1;
        text = before;
    }
}

void ReadHeuristicSetting(TProblemContext& problem, const char*& text, i32 bit, const std::string& name)
{
    const std::string lexem = GetNextLexem(text, true, false);
    if (ToUpper(lexem) == "OFF") {
        problem.HeaderHeuristics[bit] = "OFF";
        return;
    }
    if (lexem != "(")
        throw "Unexpected lexem after " + name + ": " + lexem + " (expected opening bracket or OFF)";
    std::string& setting = problem.HeaderHeuristics[bit];
    for (std::string part = GetNextLexem(text, true, false); part != ")"; part = GetNextLexem(text, true, false)) {
        // A missing ')' would otherwise take the following problems into the setting.
        if (part == "{" || part == "}")
            throw "Closing bracket ')' expected after the settings of " + name + ", but encountered: " + part;
        setting += part;
    }
}

// One option word (upper-cased). False when the word is neither an option nor a heuristic name.
bool ApplyOptionWord(TProblemContext& problem, const char*& text, const std::string& word, const std::string& original)
{
    struct TFlagWord {
        const char* Word;
        u16 Flag;
    };
    static constexpr TFlagWord kFlagWords[] = {
        {"NOMIRROR", PO_NOMIRROR},
        {"ALLSOLUTIONS", PO_ALLSOLUTIONS},
        {"STOPONDUAL", PO_STOPONDUAL},
        {"STOPON3SOL", PO_STOPON3SOL},
        {"MIRRORONLY", PO_MIRRORONLY},
        {"NOGLOBREG", PO_NOGLOBREG},
        {"SAFEMODE", PO_SAFEMODE},
        {"REQUIRESSYZYGY", PO_REQUIRESSYZYGY},
        {"ALLSOLUTIONSREQUIRESSYZYGY", PO_ALLSOLUTIONSREQUIRESSYZYGY},
    };
    for (const TFlagWord& f : kFlagWords) {
        if (word == f.Word) {
            problem.OptionFlags |= f.Flag;
            return true;
        }
    }
    if (word == "USEMAINVARIANTASSORTINDICATIONS") {
        problem.OptionFlags |= PO_USEMAINVARIANTASSORTINDICATIONS;
        problem.UseMainVariantAsSortIndications = 1;
    } else if (word == "THREADS") {
        ReadThreads(problem, text);
    } else if (word == "SCHEDULERLEVELS") {
        problem.FileSchedulerLevels = (i16)ReadNumberArgument(text, "SCHEDULERLEVELS", 0, 255);
    } else if (word == "GLOBREGMB") {
        problem.FileGlobRegMB = (i32)ReadNumberArgument(text, "GLOBREGMB", 0, 0x7FFFFFFF);
    } else if (word == "LICHESSLEVELS") {
        problem.FileLichessLevels = (i16)ReadNumberArgument(text, "LICHESSLEVELS", 0, 32767);
    } else if (word == "GUICHECK" || word == "GUICHECKBESTDEFENCEANDAUX") {
        problem.OptionFlags |= PO_GUICHECK;
        ReadGuiCheckCount(problem, text);
    } else if (word == "GUICHECKBESTDEFENCE") {
        problem.OptionFlags |= PO_GUICHECKBESTDEFENCE;
        ReadGuiCheckCount(problem, text);
    } else if (word == "REQUIRES" || word == "ONLYIFAVAIL") {
        problem.RequiredTexts.insert(GetNextLexem(text, true, false));
    } else if (word == "ALLSOLUTIONSREQUIRES") {
        problem.AllSolutionsRequiredTexts.insert(GetNextLexem(text, true, false));
    } else if (word == "STOPRELAXHEURISTICSONFIRSTSOLUTION") {
        problem.StopRelaxHeuristicsOnFirstSolution = 1;
    } else {
        const i32 bit = FindSpecialHeuristicByName(original.c_str());
        if (bit == -1) return false;
        ReadHeuristicSetting(problem, text, bit, original);
    }
    return true;
}

bool EndsHeader(const std::string& lexem)
{
    return lexem == "{" || lexem == "//#TAGS" || lexem == "//!VARIANTS" || lexem.compare(0, 3, "//@") == 0;
}

void ApplyDefaultOptions(TProblemContext& problem, u32 moves, const TDefaultOptionMap& defaults)
{
    const auto it = defaults.find(moves);
    if (it == defaults.end()) return;
    for (const std::string& option : it->second) {
        if (option != "AllSolutions") throw "Unrecognizable option: " + option;
        problem.OptionFlags |= PO_ALLSOLUTIONS;
    }
}

// Reads the move count of a stipulation and refuses what the ply stack cannot hold.
u32 ReadStipulationMoves(const char*& text, bool selfMate)
{
    const std::string word = GetAlphanumericLexem(text);
    bool overflow;
    const long long n = LeadingNumber(word, 0, 100000, overflow);
    const char* prefix = selfMate ? "s#" : "#";
    if (n < 1) throw std::string("Invalid stipulation: ") + prefix + word;
    const long long plies = selfMate ? 2 * n + 1 : 2 * n - 1;
    if (overflow || plies > MaxStipulationPlies)
        throw std::string("Stipulation too long: ") + prefix + word + " (at most " +
              std::to_string(selfMate ? (MaxStipulationPlies - 1) / 2 : (MaxStipulationPlies + 1) / 2) + " moves)";
    return (u32)n;
}

void SetPlies(TProblemContext& problem, u16 plies)
{
    problem.Plies = problem.StipulationPlies = plies;
    problem.StartBoard->PliesLeft = problem.StartBoard->RootPliesLeft = plies;
}

} // namespace

i32 FindSpecialHeuristicByName(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < 32; ++i) {
        const u32 bit = 1u << i;
        // Every bit's text is compared, that of the bits without a heuristic ("...") too: the first of them,
        // 0x100, is the bit of that text.
        if (EqualsNoCase(GetSpecialHeuristicName(bit), name)) return (i32)bit;
    }
    return -1;
}

std::string ParseProblemHeader(TProblemContext& problem, const char*& text, const TDefaultOptionMap& defaults)
{
    const std::string number = GetAlphanumericLexem(text);
    bool overflow;
    const long long id = LeadingNumber(number, 0, 0x7FFFFFFF, overflow);
    // A number beyond the 32-bit problem number is refused with a clear error rather than cut to another
    // problem's number (which would overwrite that problem in the open file).
    if (overflow) throw "Problem number too large: " + number;
    problem.Id = (i32)id;

    std::string lexem = GetNextLexem(text, true, true);
    bool selfMate = false;
    if (lexem == "s") {
        const char* before = text;
        if (GetNextLexem(text, true, true) == "#") {
            selfMate = true;
            lexem.assign(1, '#');
        } else {
            text = before;
        }
    }
    if (lexem == "#") {
        const u32 n = ReadStipulationMoves(text, selfMate);
        problem.Type = selfMate ? PT_SELFMATE : PT_MATE;
        SetPlies(problem, (u16)(selfMate ? 2 * n + 1 : 2 * n - 1));
        ApplyDefaultOptions(problem, n, defaults);
        lexem = GetNextLexem(text, true, true);
    } else {
        problem.Type = PT_GAME;
        SetPlies(problem, GamePlies);
    }
    for (; !EndsHeader(lexem); lexem = GetNextLexem(text, true, true)) {
        const std::string word = ToUpper(lexem);
        if (!ApplyOptionWord(problem, text, word, lexem))
            throw "Opening bracket expected { or unrecognized option encountered: " + word;
    }
    // The header's scheduler levels take effect at once. The copy made for a solve takes the effective levels
    // of the problem as its own file levels, and the start of that solve applies those again: read into the
    // file levels alone, the header's number would give way to the option value on the copy, and the problem
    // would be solved with levels other than those its file gives.
    problem.ApplyFileSchedulerLevels();
    return lexem;
}

std::string FormatProblemHeaderOptions(const TProblemContext& p)
{
    std::string out;
    const auto flag = [&](u16 bit, const char* word) {
        if (p.OptionFlags & bit) out += word;
    };
    flag(PO_NOMIRROR, " NoMirror");
    flag(PO_MIRRORONLY, " MirrorOnly");
    flag(PO_ALLSOLUTIONS, " AllSolutions");
    flag(PO_STOPONDUAL, " StopOnDual");
    flag(PO_STOPON3SOL, " StopOn3Sol");
    flag(PO_USEMAINVARIANTASSORTINDICATIONS, " UseMainVariantAsSortIndications");
    if (p.OptionFlags & PO_GUICHECK) {
        out += " GUICHECK";
        if (p.GuiCheckCount > 1) out += " " + std::to_string(p.GuiCheckCount);
    }
    if (p.OptionFlags & PO_GUICHECKBESTDEFENCE) {
        out += " GUICHECKBESTDEFENCE";
        if (p.GuiCheckCount > 1) out += " " + std::to_string(p.GuiCheckCount);
    }
    // The thread count alone: the levels after '^' are read but not written back.
    if (p.FileThreads < 255) out += " THREADS " + std::to_string(p.FileThreads);
    flag(PO_SAFEMODE, " SAFEMODE");
    flag(PO_REQUIRESSYZYGY, " RequiresSyzygy");
    flag(PO_ALLSOLUTIONSREQUIRESSYZYGY, " AllSolutionsRequiresSyzygy");
    for (const std::string& required : p.RequiredTexts) out += " Requires " + required;
    // NOGLOBREG, GLOBREGMB, SCHEDULERLEVELS, LICHESSLEVELS, ALLSOLUTIONSREQUIRES,
    // STOPRELAXHEURISTICSONFIRSTSOLUTION and the special-heuristic settings are read but not written back.
    return out;
}
