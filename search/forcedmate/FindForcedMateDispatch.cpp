/*
 * Turns the run-time settings of a pass into a call of one compiled root. Threat level, group and
 * logging are template arguments of the root, so the switch and RunRootOfGroup spell out each
 * combination as a constant.
 */
#include "search/forcedmate/FindForcedMateDispatch.h"

#include "core/PlyStack.h"
#include "search/forcedmate/FindForcedMateRoots.h"

bool (*FindForcedMatePassOverride)(TChessboard& board) = nullptr;

namespace {

constexpr i16 FullPassDepth = 0x7FFF;

template <int Level, bool LogMoves>
bool RunRootOfGroup(TChessboard& board, u8 group)
{
    // Any value other than yes and no runs the partial group.
    if (group == FFM_GROUP_YES) return FindForcedMateRoot<Level, FFM_GROUP_YES, LogMoves>(board, FullPassDepth);
    if (group == FFM_GROUP_NO) return FindForcedMateRoot<Level, FFM_GROUP_NO, LogMoves>(board, FullPassDepth);
    return FindForcedMateRoot<Level, FFM_GROUP_PARTIALLY, LogMoves>(board, FullPassDepth);
}

} // namespace

u8 ChooseFindForcedMateGroup(u8 verifyHeuristics, u8 preliminary, u8 custom)
{
    // Tested first, so a preliminary or custom pass runs with heuristics even when the stored
    // group is 0.
    if (verifyHeuristics == FFM_GROUP_YES || preliminary != 0 || custom != 0) return FFM_GROUP_YES;
    if (verifyHeuristics == FFM_GROUP_NO) return FFM_GROUP_NO;
    return FFM_GROUP_PARTIALLY;
}

template <bool LogMoves>
bool DispatchFindForcedMatePass(TChessboard& board)
{
    // The hook answers before the ply stack is read, and it is not told the log setting.
    if (FindForcedMatePassOverride) return FindForcedMatePassOverride(board);
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    const u8 group = ChooseFindForcedMateGroup(d.VerifyHeuristics, d.PreliminaryPass, d.CustomThreatLevel);
    switch (d.FFMThreatLevel) {
    case 0: return RunRootOfGroup<0, LogMoves>(board, group);
    case 1: return RunRootOfGroup<1, LogMoves>(board, group);
    case 2: return RunRootOfGroup<2, LogMoves>(board, group);
    case 3: return RunRootOfGroup<3, LogMoves>(board, group);
    case 4: return RunRootOfGroup<4, LogMoves>(board, group);
    case 5: return RunRootOfGroup<5, LogMoves>(board, group);
    case 6: return RunRootOfGroup<6, LogMoves>(board, group);
    case 7: return RunRootOfGroup<7, LogMoves>(board, group);
    case 8: return RunRootOfGroup<8, LogMoves>(board, group);
    case 9: return RunRootOfGroup<9, LogMoves>(board, group);
    // A level above 9 proves nothing, which is not a refutation.
    default: return false;
    }
}

// The template's body is visible only here, so callers elsewhere link to these two instances.
template bool DispatchFindForcedMatePass<false>(TChessboard&);
template bool DispatchFindForcedMatePass<true>(TChessboard&);
