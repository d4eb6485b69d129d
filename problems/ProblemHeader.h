// The header of a problem block in a problem file: number, stipulation and option words.
#pragma once
#include <map>
#include <set>
#include <string>

#include "core/Types.h"

class TProblemContext;

// Option texts of the "//!default #n <option>" clauses, by move count n; they live while a file is read.
using TDefaultOptionMap = std::map<u32, std::set<std::string>>;

// The bit value of the special heuristic of that name (any letter case), or -1 when no name matches.
// The bit of SH_ZUGZWANG comes back with only its sign bit set.
i32 FindSpecialHeuristicByName(const char* name);

// Reads the number, the stipulation (with the default options of its move count) and the option
// words. Returns the lexem that ended the header: "{", "//#TAGS", "//!VARIANTS" or a "//@" line.
// Throws narrow texts.
std::string ParseProblemHeader(TProblemContext& problem, const char*& text, const TDefaultOptionMap& defaults);

// The option words of a problem as the writer writes them after the stipulation, each with its
// leading blank. The options that only the reader takes (NOGLOBREG, GLOBREGMB, SCHEDULERLEVELS,
// LICHESSLEVELS, ALLSOLUTIONSREQUIRES, STOPRELAXHEURISTICSONFIRSTSOLUTION, the thread levels after '^'
// and the special-heuristic settings) are read but not written back.
std::string FormatProblemHeaderOptions(const TProblemContext& problem);
