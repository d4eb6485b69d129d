/*
 * Turns the heuristics set on a board into readable text. The flag word is split into single bits,
 * each bit gets its name, and a switch over the bits supplies the parameter text that goes in
 * brackets behind it. Those parameters come mostly from the search state in the ply stack, a few
 * from the problem or the board itself. The description finally compares finished items with fixed
 * strings, so the wording made by the helpers matters to it.
 */
#include "search/boardfacts/SpecialHeuristicsDescription.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"

namespace {

// The comma is set only between parts, so an option that opens the text has none before it.
void AppendWithComma(std::string& text, const char* item)
{
    if (!text.empty()) text += ",";
    text += item;
}

// The tail of the edge texts: dynamic relaxation, deferred checks, the corner and strictness options.
void AppendEdgeTail(std::string& text, const TSearchStateData& d)
{
    // Capture count 3, the pawn flag, deferral 2 with deadline 5 and the corner option give
    // "C3A,D2,M5,incl.corner".
    if (d.DynRelaxCaptures != 0) {
        text += "C";
        text += std::to_string(d.DynRelaxCaptures);
    }
    if (d.bDynRelaxOnAdvancedPawn) text += "A";
    if (d.DeferCheckMoves != 0)
        text += ",D" + std::to_string(d.DeferCheckMoves) + ",M" + std::to_string(d.DeferCheckDeadline);
    if (d.bInclCorner) AppendWithComma(text, "incl.corner");
    if (d.bExtEdgeStrict) AppendWithComma(text, "strict");
}

std::string KeepKingOnTheEdgeText(const TSearchStateData& d)
{
    std::string text;
    if (d.KeepKingOnTheEdgeStrict) text = d.bKeepKingAllowExceptions ? "ALMOST_STRICT" : "STRICT";
    // Only the two relaxations or deferred checks bring the tail; the corner and strictness
    // options alone do not. The bare word returned here is what the description later matches.
    if (!d.bDynRelaxOnAdvancedPawn && d.DynRelaxCaptures == 0 && d.DeferCheckMoves == 0) return text;
    if (d.bDynRelaxExtEdgeOnly) return text;
    if (d.KeepKingOnTheEdgeStrict) text += ",";
    AppendEdgeTail(text, d);
    return text;
}

const char* ThreatLevelText(u8 level)
{
    static const char* const kTexts[] = {"CheckOnly", "#1", "#1+", "#2", "#2+", "#3", "#4", "#5"};
    // Levels start at 2, so level 5 reads index 3, "#2"; a level outside 2 to 9 gives an empty
    // text.
    return level >= 2 && level <= 9 ? kTexts[level - 2] : "";
}

} // namespace

std::string FieldOrTextToString(u8 field, const char* text)
{
    // The braces build a string of two characters: field 28 is file 4, rank 3, hence "E4".
    // Parentheses would select the constructor taking a count and a character.
    if (field < 64) return {(char)('A' + SquareFile(field)), (char)('1' + SquareRank(field))};
    return text ? text : "";
}

std::string GetSpecialHeuristicParamsText(u32 bit, const TChessboard* board)
{
    if (!board) return {};
    // Stands in when the board has no ply stack, so that the cases below can read d without
    // testing for it.
    static const TSearchStateData kCleared{};
    const TSearchStateData& d = board->PlyStack ? board->PlyStack->SearchState.Data : kCleared;
    const TProblemContext* problem = board->Problem;
    std::string text;
    switch (bit) {
    case SH_KEEPKINGONTHEEDGE:
        return KeepKingOnTheEdgeText(d);
    case SH_ONECOLORPLAYPOSSIBLE: {
        static const char* const kModes[] = {"", "WhiteFieldsOnly", "BlackFieldsOnly", "SeparatedBlackBishop"};
        // The mode is used directly as an index and must lie in 0 to 3; mode 0 gives an empty text
        // and so no brackets.
        return kModes[board->OneColourMode()];
    }
    case SH_DONTLEAVEMAINDIAGONAL:
        return d.MainDiagonalBlackField == 255 ? "" : FieldOrTextToString(d.MainDiagonalBlackField, nullptr);
    case SH_KEEPKINGWITHINEXTEDGE:
        AppendEdgeTail(text, d);
        return text;
    case SH_DONTLETFIGUREUNBLOCK: {
        // The relaxed list is the one each board carries: its entries follow "EFF".
        const bool relaxed = d.bUnblockListPerBoard != 0;
        if (relaxed) text = "EFF";
        // At most eight entries are shown. Fields 28 and 35 read "E4,D5", or "EFF,E4,D5" for the
        // relaxed list, whose first entry needs a comma too.
        const int count = d.UnblockCount < 8 ? d.UnblockCount : 8;
        for (int i = 0; i < count; ++i) {
            if (i > 0 || relaxed) text += ",";
            text += FieldOrTextToString(d.UnblockCurrentFields[i], nullptr);
        }
        return text;
    }
    case SH_FINDFORCEDMATE:
        // Both suffixes can follow the level, the preliminary one first: level 5 with both gives
        // "#2-Preliminary-Custom".
        text = ThreatLevelText(d.FFMThreatLevel);
        if (d.PreliminaryPass) text += "-Preliminary";
        if (d.CustomThreatLevel) text += "-Custom";
        return text;
    case SH_DONTLETPROMOTEDQUEENMOVE:
    case SH_DONTLETPROMOTEDFIGUREMOVE:
        return d.PromotedFiguresStrict ? "strict" : "";
    case SH_KEYLINE:
        // The key file is the problem's first heuristic setting.
        return problem ? std::string(1, (char)('A' + problem->HeuristicParam1)) : "";
    case SH_KEYDIAGONAL: {
        // The key diagonal's end squares are the two bytes of the problem's second heuristic setting.
        if (!problem) return "";
        // The low byte is the end named first: 0x3F00 splits into 0 and 63 and gives "A1-H8".
        const u16 ends = (u16)problem->HeuristicParam2;
        return FieldOrTextToString((u8)(ends & 0xFF), nullptr) + "-" + FieldOrTextToString((u8)(ends >> 8), nullptr);
    }
    case SH_DONTLOSEANYFIGURES:
        return d.DontLoseFiguresPawnMode == 0 ? "" : d.DontLoseFiguresPawnMode == 1 ? "incl.pawns" : "incl.pawnsBeforePromo";
    case SH_KEYFIELD:
        return FieldOrTextToString((u8)d.KeyField, nullptr);
    case SH_ASSERTBLACKKINGSURROUNDED:
        return d.SurroundedKingStrict ? "strict" : "";
    case SH_KEYWHITEFIGURE:
        return FieldOrTextToString(d.KeyWhiteFigureField, nullptr);
    case SH_KEEPKINGNEARCORNER: {
        // The sign selects the letter and is dropped from the number: 3 gives "3S", -3 gives "3M",
        // and 0 falls to the second form as "0M".
        const int c = d.CornerDistance;
        return c > 0 ? std::to_string(c) + "S" : std::to_string(-c) + "M";
    }
    case SH_SEASNAKE:
        // The squares of the record the analysis filled (or the dialog set): the one the solve uses.
        text = FieldOrTextToString(d.SeaSnakeRecord.SeaSnakeApproachField, nullptr) + "," +
               FieldOrTextToString(d.SeaSnakeRecord.SeaSnakeTurnBackField, nullptr);
        // The comma between the two squares stays even when both are unset, so this text is never
        // empty; the count is added only above zero.
        if (d.SeaSnakeOnlyAfterCount > 0) {
            text += ",";
            text += std::to_string(d.SeaSnakeOnlyAfterCount);
        }
        return text;
    default:
        return {};
    }
}

void GetActiveHeuristicBits(u32 flags, std::set<u32>& bits)
{
    bits.clear();
    // The unsigned 1u lets bit 31 be formed as well. Flags 5 give the set {1, 4}.
    for (int i = 0; i < 32; ++i)
        if (flags & (1u << i)) bits.insert(1u << i);
}

std::string GetSpecialHeuristicsDescription(const TChessboard& board)
{
    std::set<u32> bits;
    GetActiveHeuristicBits(board.Heur, bits);
    std::string description;
    // The set is ordered, so the items come out from the lowest bit to the highest.
    for (const u32 bit : bits) {
        std::string item = GetSpecialHeuristicName(bit);
        const std::string params = GetSpecialHeuristicParamsText(bit, &board);
        if (!params.empty()) item += "(" + params + ")";
        // The whole item must match, so only the bare strict forms are renamed; "STRICT,C2" keeps
        // the long name. A change to the words in KeepKingOnTheEdgeText has to be repeated here.
        if (item == "SH_KEEPKINGONTHEEDGE(STRICT)") item = "SH_DONTLETKINGMOVE";
        else if (item == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)") item = "SH_DONTLETKINGMOVE(excptns)";
        if (!description.empty()) description += ", ";
        description += item;
    }
    // A board without a ply stack counts as not dynamic and gets the note too.
    const bool dynamic = board.PlyStack && board.PlyStack->SearchState.Data.bDLFUDynamic != 0;
    if (!dynamic) description += " (CannotApplyDLFUDynamically)";
    return description;
}
