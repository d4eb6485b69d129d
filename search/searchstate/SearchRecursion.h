// Where the search runs itself again from below: the short searches, probes, look-aheads and heuristic tests
// that call the core search nodes, the White move preparation, the defender reply filters, the position test
// of the special heuristics or a FindForcedMate step. Those routines sit in folders below the ones that
// define these entry points, so they reach them through this table, which the search fills before main
// (search/driver/SearchRecursionInstall.cpp, an INTERFACE source of the search library: every program that links
// the search has it). The callers use the forwarding templates of namespace SearchRecursion under the names
// of the routines they stand for.
#pragma once
#include <stdexcept>

#include "core/Chessboard.h"
#include "search/searchstate/SearchResult.h"
#include "search/searchstate/SpecialHeuristicsVerdict.h"

struct TSearchRecursionHooks {
    // [mode][moves log]: FindMate, SearchDefenderReplies (search/nodes/FindMate.h).
    TSearchResult (*FindMate[SearchModeCount][2])(TChessboard&, bool);
    TSearchResult (*FindMateNoRegister[SearchModeCount])(TChessboard&, bool);
    TSearchResult (*SearchDefenderReplies[SearchModeCount][2])(TChessboard&);
    // [mode][with the heuristics test][moves log] (search/replyfilters/DefenderReplyFilters.h); the instances
    // that filter does not build stay null.
    int (*FilterAndOrderDefenderReplies[3][2][2])(TChessboard&, u8, TMove*);
    int (*FilterAndOrderReducedReplies)(TChessboard&, u8, TMove*);
    // [moves log] (search/heuristictests/SpecialHeuristicTest.h).
    TSpecialHeuristicsVerdict (*CheckSpecialHeuristics[2])(TChessboard&, TMove*);
    // search/movepreparation/WhiteMovePreparation.h.
    u8 (*PrepareWhiteMoveList)(TChessboard&, u8, TMove*, i32*, u8*, bool, u8*);
    // The two FindForcedMate step instances the position tests run (search/forcedmate/FindForcedMateStep.h):
    // <3, 0, false, true, false, 3> and <0, 0, false, true, true, 0>.
    bool (*ForcedMateStepLevel3)(TChessboard&, u16);
    bool (*ForcedMateStepChecksOnly)(TChessboard&, u16);
};

// Filled by a static initialiser before main and only read afterwards.
extern TSearchRecursionHooks SearchRecursionHooks;

namespace SearchRecursion {

// An entry the installer left empty is a fault of the build, never an answer of the search.
template <typename F>
inline F Installed(F entry)
{
    if (!entry) throw std::logic_error("search entry point not installed");
    return entry;
}

template <int Mode, bool LogMoves>
inline TSearchResult FindMate(TChessboard& board, bool useTemporaryRegister)
{
    return Installed(SearchRecursionHooks.FindMate[Mode][LogMoves])(board, useTemporaryRegister);
}

template <int Mode>
inline TSearchResult FindMateNoRegister(TChessboard& board, bool flag)
{
    return Installed(SearchRecursionHooks.FindMateNoRegister[Mode])(board, flag);
}

template <int Mode, bool LogMoves>
inline TSearchResult SearchDefenderReplies(TChessboard& board)
{
    return Installed(SearchRecursionHooks.SearchDefenderReplies[Mode][LogMoves])(board);
}

template <int Mode, bool WithHeuristicsTest, bool LogMoves>
inline int FilterAndOrderDefenderReplies(TChessboard& board, u8 count, TMove* replies)
{
    return Installed(SearchRecursionHooks.FilterAndOrderDefenderReplies[Mode][WithHeuristicsTest][LogMoves])(board, count,
                                                                                                            replies);
}

inline int FilterAndOrderReducedReplies(TChessboard& board, u8 count, TMove* replies)
{
    return Installed(SearchRecursionHooks.FilterAndOrderReducedReplies)(board, count, replies);
}

template <bool LogMoves>
inline TSpecialHeuristicsVerdict CheckSpecialHeuristics(TChessboard& board, TMove* move)
{
    return Installed(SearchRecursionHooks.CheckSpecialHeuristics[LogMoves])(board, move);
}

inline u8 PrepareWhiteMoveList(TChessboard& board, u8 count, TMove* moves, i32* provedCount, u8* schedulerHint,
                               bool checksFirst, u8* retryRequest)
{
    return Installed(SearchRecursionHooks.PrepareWhiteMoveList)(board, count, moves, provedCount, schedulerHint, checksFirst,
                                                                 retryRequest);
}

template <int Level, int Group, bool LogMoves, bool UseRegister, bool CapDepth, int QuickDepth>
inline bool FindForcedMateThreadLevel(TChessboard& board, u16 depth)
{
    if constexpr (Level == 3 && Group == 0 && !LogMoves && UseRegister && !CapDepth && QuickDepth == 3) {
        return Installed(SearchRecursionHooks.ForcedMateStepLevel3)(board, depth);
    } else {
        static_assert(Level == 0 && Group == 0 && !LogMoves && UseRegister && CapDepth && QuickDepth == 0,
                      "a FindForcedMate step instance the table does not hold");
        return Installed(SearchRecursionHooks.ForcedMateStepChecksOnly)(board, depth);
    }
}

}  // namespace SearchRecursion
