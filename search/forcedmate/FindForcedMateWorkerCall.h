// The call of a FindForcedMate step that deals its moves to worker threads through the launcher the thread layer
// installs (search/boardfacts/SearchExtensions.h).
#pragma once
#include "core/Chessboard.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/boardfacts/SearchExtensions.h"

// The launcher of one FindForcedMate step instance: its workers run the same instance.
template <int FFMThreatLevel, int VerifyHeuristics, bool LogMoves, bool bUseTemporaryRegister, bool bCapDepthAfterQueenMove,
          int LookForQuickerMateDepth>
inline u8 FindMateMultithreadingLevelFFM(TChessboard& board, u8 count, TMove* moves, u16 depth)
{
    const TFFMLauncher launcher = SearchExtensions.FindForcedMateLauncher.load(std::memory_order_relaxed);
    if (!launcher) return FFMThreadsNotStarted;
    static constexpr TFFMLaunchValues values{
        .LogMoves = LogMoves,
        .LookForQuickerMateDepth = (i16)LookForQuickerMateDepth,
        .UseTemporaryRegister = bUseTemporaryRegister,
        .ThreatLevel = (u8)FFMThreatLevel,
        .VerifyHeuristics = (u8)VerifyHeuristics,
        .CapDepthAfterQueenMove = bCapDepthAfterQueenMove};
    return launcher(board, count, moves, depth, values);
}
