// The choice of the FindForcedMate pass root from the run-time settings of the pass.
#pragma once
#include "core/Chessboard.h"

// Heuristics groups of the pass roots.
enum : u8 {
    FFM_GROUP_NO = 0,
    FFM_GROUP_YES = 1,
    FFM_GROUP_PARTIALLY = 255,
};
constexpr u8 FFMMaxThreatLevel = 9;

// The group a pass runs in: yes for a preliminary or custom pass, else the ply stack's heuristics group
// (any value but 0 and 1 meaning partially).
u8 ChooseFindForcedMateGroup(u8 verifyHeuristics, u8 preliminary, u8 custom);

// Runs the pass root chosen by the ply stack of the board (threat level, heuristics group, preliminary
// and custom flags) with the full depth; false when it proves nothing or the level has no root.
template <bool LogMoves>
bool DispatchFindForcedMatePass(TChessboard& board);

// Test hook, null in the product: when set, it answers every pass in place of the roots.
extern bool (*FindForcedMatePassOverride)(TChessboard& board);
