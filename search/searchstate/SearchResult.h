// TSearchResult: what every search node, register look-up and thread launcher reports about a
// position, and TSearchMode, the mode parameter of the node templates.
//
// A result is a signed byte. Thread slots carry the same bits unsigned, so 253 is a repetition and
// 254 a slot that did not run. Next to SR_REPETITION travels the repetition bound of the ply (the
// plies still to search of the earlier position the line returned to; PerPlyWord of the ply stack).
#pragma once
#include "core/Types.h"

using TSearchResult = i8;

enum : i8 {
    SR_MATE = 1,                    // White mates within the plies still to search, against every defence
    SR_NOMATE = 0,                  // a defence escapes; also the answer of a stopped or put-off node
    SR_DOUBTFUL = -1,               // no mate found, but special heuristics narrowed the search
    SR_NOANSWER = -2,               // nothing known: no register entry, a slot that did not run
    SR_REPETITION = -3,             // the line returned to an earlier position of the same side to move
    SR_ENDOFFFMDEPTH = -4,          // a FindForcedMate step reached the end of its depth
    SR_THREADSNOTRUN = -128,        // a launcher could not start its threads: the caller searches itself
    SR_MATEWITHADDITIONALMOVES = 2, // register only: a mate within the plies plus the additional moves
};

// Unsigned readings of the codes in thread slots.
constexpr u8 SlotRepetition = 253;
constexpr u8 SlotNotRun = 254;

enum TSearchMode : int {
    SM_SOLVE = 0,         // ordinary solving
    SM_DEFENCEROOT = 1,   // root level of the best-defence analysis
    SM_DEFENCE = 2,       // every level below it
};
constexpr int SearchModeCount = 3;

