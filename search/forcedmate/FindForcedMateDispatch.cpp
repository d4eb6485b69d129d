#include "search/forcedmate/FindForcedMateDispatch.h"

#include <utility>

#include "core/PlyStack.h"
#include "search/forcedmate/FindForcedMateRoots.h"

namespace {

using TPassRoot = bool (*)(TChessboard&, i16);

constexpr i16 FullPassDepth = 0x7FFF;

// Rows by threat level; columns yes, no, partially.
template <bool LogMoves, size_t... Level>
constexpr auto BuildRootTable(std::index_sequence<Level...>)
{
    struct TRow {
        TPassRoot Roots[3];
    };
    struct TTable {
        TRow Rows[sizeof...(Level)];
    };
    return TTable{{TRow{{&FindForcedMateRoot<(int)Level, FFM_GROUP_YES, LogMoves>, &FindForcedMateRoot<(int)Level, FFM_GROUP_NO, LogMoves>,
                         &FindForcedMateRoot<(int)Level, FFM_GROUP_PARTIALLY, LogMoves>}}...}};
}

template <bool LogMoves>
constexpr auto RootTable = BuildRootTable<LogMoves>(std::make_index_sequence<FFMMaxThreatLevel + 1>{});

int GroupColumn(u8 group) { return group == FFM_GROUP_YES ? 0 : group == FFM_GROUP_NO ? 1 : 2; }

} // namespace

u8 ChooseFindForcedMateGroup(u8 verifyHeuristics, u8 preliminary, u8 custom)
{
    if (verifyHeuristics == FFM_GROUP_YES || preliminary != 0 || custom != 0) return FFM_GROUP_YES;
    if (verifyHeuristics == FFM_GROUP_NO) return FFM_GROUP_NO;
    return FFM_GROUP_PARTIALLY;
}

template <bool LogMoves>
bool DispatchFindForcedMatePass(TChessboard& board)
{
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    const u8 level = d.FFMThreatLevel;
    const u8 group = ChooseFindForcedMateGroup(d.VerifyHeuristics, d.PreliminaryPass, d.CustomThreatLevel);
    if (level > FFMMaxThreatLevel) return false;
    return RootTable<LogMoves>.Rows[level].Roots[GroupColumn(group)](board, FullPassDepth);
}

template bool DispatchFindForcedMatePass<false>(TChessboard&);
template bool DispatchFindForcedMatePass<true>(TChessboard&);
