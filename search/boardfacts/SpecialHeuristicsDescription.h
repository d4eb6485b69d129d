// The special heuristics as text: the parameter text of one heuristic, the set of active bits and the
// one-line description of a board's whole setting, as the moves log, the relaxation log, the progress
// panel and the dialogs show them. (The names of single bits are GetSpecialHeuristicName.)
#pragma once
#include <set>
#include <string>

#include "core/Chessboard.h"

// The square as two characters, file letter upper case ("E4"), when it is below 64; otherwise a copy of
// `text`, or an empty text when none is given.
std::string FieldOrTextToString(u8 field, const char* text);

// The parameter text of one heuristic bit on the board; empty for a null board, for a bit without
// parameters and for parameters at their off values.
std::string GetSpecialHeuristicParamsText(u32 bit, const TChessboard* board);

// Clears `bits` and inserts 1 << i for every set bit i of `flags`.
void GetActiveHeuristicBits(u32 flags, std::set<u32>& bits);

// The active heuristics of the board, name and parameters each ("SH_DONTLETKINGMOVE,
// SH_FINDFORCEDMATE(#2-Custom)"), followed by " (CannotApplyDLFUDynamically)" when the ply stack forbids
// the dynamic SH_DONTLETFIGUREUNBLOCK (also when no heuristic is active).
std::string GetSpecialHeuristicsDescription(const TChessboard& board);
