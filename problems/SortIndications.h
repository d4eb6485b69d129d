// Sort indications: hints, given with a problem, about White's moves at a move number of the
// solution (which figure moves, from where, to where, capture, check, promotion). The engine
// searches matching moves first. Text form, one hint: [~][n.][F]f1[-|:|>]f2[Q][+|++]; a list joins
// hints with "; " (a list that holds a ',' is split at commas instead).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Types.h"

struct SortIndication {
    u8 Figure = 0;        // white figure code that must move; 0 = any figure
    u8 From = 255;        // 255 = any square; values of 64 and above match no move
    u8 To = 255;
    u8 Capture = 255;     // 1 must capture, 0 must not, 255 either
    u8 Check = 0;         // 0 no demand, 1 check (any check satisfies it), 2 double or discovered check
    u8 Promotion = 0;     // promotion figure type; 0 = no demand
    i16 MoveNumber = 0;   // White's move number (1 = the key move); 0 when the text gives none
    u8 Negated = 0;       // written with a leading '~'
    u8 CheckLine = 1;     // holds only when the moves before it matched their own hints

    bool operator==(const SortIndication&) const = default;
};

// Hints by move number; hints of one number keep the order of the text.
using TSortIndicationMap = std::map<i16, std::vector<SortIndication>>;

// Parses one hint; writes every field except CheckLine. Throws a text (std::string) in the current
// language, or "Unknown figure letter: " + letter.
void ParseSortIndication(SortIndication& out, const char* text);
// Replaces the map's content by the hints of a list text. On failure the map keeps its former
// content and the exception is passed on.
void ParseSortIndications(TSortIndicationMap& map, const std::string& text);
std::string FormatSortIndication(const SortIndication& indication);
// All hints in ascending move number, joined by "; ".
std::string WriteSortIndications(const TSortIndicationMap& map);
