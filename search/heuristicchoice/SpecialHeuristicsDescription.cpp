/*
 * Builds the text by scanning the 32 bits of Heur upwards, so names come in ascending bit order.
 */
#include "search/heuristicchoice/SpecialHeuristicsDescription.h"

#include <cstdio>

#include "core/SpecialHeuristicNames.h"

std::string GetSpecialHeuristicsDescription(const TChessboard& board)
{
    std::string text;
    for (int bit = 0; bit < 32; ++bit) {
        const u32 flag = 1u << bit;
        if (!(board.Heur & flag)) continue;
        if (!text.empty()) text += ", ";
        text += GetSpecialHeuristicName(flag);
    }
    // With Heur 0, HeurParams is left out even if nonzero.
    if (text.empty()) return "-";
    // The suffix needs 14 bytes, terminator included.
    char params[32];
    std::snprintf(params, sizeof params, " (0x%08X)", (unsigned)board.HeurParams);
    return text + params;
}
