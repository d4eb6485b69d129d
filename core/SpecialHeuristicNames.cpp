/*
 * Turns a heuristic bit into its text through a table, built at compile time, whose index is the
 * bit's number.
 */
#include "core/SpecialHeuristicNames.h"

#include <array>
#include <bit>

namespace {

constexpr const char* kUnnamed = "...";

constexpr std::array<const char*, 32> kNames = [] {
    std::array<const char*, 32> names{};
    // Indices 8, 28 and 29 get no text below; without this fill they would hand out null pointers.
    for (auto& n : names) n = kUnnamed;
    names[0] = "SH_AREKINGSNEAR";
    names[1] = "SH_SWEEPINGWHITEROOK";
    names[2] = "SH_KEEPKINGONTHEEDGE";
    names[3] = "SH_ONECOLORPLAYPOSSIBLE";
    names[4] = "SH_ZUGZWANGTRIANGLES";
    names[5] = "SH_DONTLEAVEMAINDIAGONAL";
    names[6] = "SH_KEEPKINGWITHINEXTEDGE";
    names[7] = "SH_DONTLETFIGUREUNBLOCK";
    names[9] = "SH_FINDFORCEDMATE";
    names[10] = "SH_DONTRECEDEBLACKKING";
    names[11] = "SH_DONTLETPROMOTEDQUEENMOVE";
    names[12] = "SH_KEYLINE";
    names[13] = "SH_KEYDIAGONAL";
    // The slash stands only in the text; the enumerator is SH_SAVEQUEENROOK.
    names[14] = "SH_SAVEQUEEN/ROOK";
    names[15] = "SH_DONTLOSEANYFIGURES";
    names[16] = "SH_DONTLETBLACKQUEENCHECKTWICE";
    names[17] = "SH_USEBLOCKBLACKPAWNSLEVEL";
    names[18] = "SH_KEYFIELD";
    names[19] = "SH_ASSERTBLACKKINGSURROUNDED";
    names[20] = "SH_SINGLEQUEENMATE";
    names[21] = "SH_3MOVESTOMATE";
    names[22] = "SH_KEYWHITEFIGURE";
    names[23] = "SH_CAPTUREKNIGHT";
    names[24] = "SH_SKIPWORSTWHITEMOVES";
    names[25] = "SH_DONTLETPROMOTEDFIGUREMOVE";
    names[26] = "SH_KEEPKINGNEARCORNER";
    names[27] = "SH_SEASNAKE";
    names[30] = "SH_REDUCTIONTOGLOBREGPOS";
    names[31] = "SH_ZUGZWANG";
    return names;
}();

} // namespace

const char* GetSpecialHeuristicName(u32 bit)
{
    // Zero must not get past this test: countr_zero gives 32 for it, one past the table's last
    // index.
    if (!std::has_single_bit(bit)) return kUnnamed;
    // For 0x200 nine zero bits lie below the set one, so the result is kNames[9],
    // SH_FINDFORCEDMATE.
    return kNames[std::countr_zero(bit)];
}
