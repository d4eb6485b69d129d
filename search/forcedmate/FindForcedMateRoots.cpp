// The sixty pass roots: the root body on the real callees of each threat level, heuristics group and
// moves-log value.
#include "core/MaterialCounts.h"
#include "search/forcedmate/FindForcedMateRootBody.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/MoveText.h"
#include "platform/Threads.h"
#include "search/forcedmaterequest/FFMRootCandidates.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/replyfilters/DefenderReplyFilters.h"

void (*FindForcedMateRootAuditHook)(const TChessboard&, const TMove&, u16) = nullptr;

namespace {

// Queens, rooks, bishops and knights.

} // namespace

int CollectFFMRootReplies(const TChessboard& child, TMove* out, int capacity)
{
    TMove scratch[MaxMovesPerPosition];
    if (child.BlackKingChecker >= 0) {
        const int n = child.GenerateBlackCheckEvasions(scratch);
        if (n > capacity) return -1;
        std::copy(scratch, scratch + n, out);
        return n;
    }
    int count = 0;
    for (u64 figures = BlackFigureSquares(child.Fields); figures != 0; figures &= figures - 1) {
        const int sq = std::countr_zero(figures);
        const int n = GenerateBlackFigureMoves(child, sq, scratch);
        if (count + n > capacity) return -1;
        std::copy(scratch, scratch + n, out + count);
        count += n;
    }
    return count;
}

// The length proved: p plies plus the plies of the additional moves. (The form min(p + 2A, 2A - 3) would give
// 2A - 3 from two additional moves on, a register entry shorter than the mate proved: a later look-up would
// read a mate that no search proved.)
u16 FindForcedMateRegisterDepth(u16 rootPlies, u16 additionalPlies) { return (u16)(rootPlies + additionalPlies); }

bool IsFFMHeuristicsFallbackDue(const TChessboard& root)
{
    const TChessboard* parent = root.Parent;
    if (!parent || !parent->Parent) return false;
    const TChessboard& grandparent = *parent->Parent;
    const u8 to = parent->LastMove.To;
    if (to >= 64 || grandparent.Fields[to] != BQUEEN) return false;
    return (int)root.RootPliesLeft - (int)root.PliesLeft <= 2 || !IsFigureFromBlackPawn(grandparent, to);
}

bool IsFFMCaptureFallbackDue(const TChessboard& root, const TChessboard& child, const TChessboard& reply)
{
    if (reply.PliesLeft <= 1) return false;
    const u8 to = child.LastMove.To;
    const bool tookQueen = to < 64 && root.Fields[to] == BQUEEN && child.BlackQueens == 0;
    if (!tookQueen && !DidCaptureLeaveBlackFiguresTrapped(child)) return false;
    if (reply.WhiteQueens + reply.WhiteRooks == 0) return false;
    const int kingDistance = std::max(std::abs(reply.WhiteKingFile - reply.BlackKingFile), std::abs(reply.WhiteKingRank - reply.BlackKingRank));
    if (WhiteOfficers(reply) + (kingDistance <= 3 ? 1 : 0) < 3) return false;
    const int black = BlackOfficers(reply);
    return black == 0 || (black == 1 && !HasAnyBlackFigureMove(reply));
}

namespace ffm_root {

int FirstBlackOfficerSquare(const TChessboard& board)
{
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] >= BBISHOP) return sq;
    }
    return -1;
}

} // namespace ffm_root

namespace {

// The candidate builder of a level and group: level 0 has one for all groups.
constexpr bool BuilderVerifies(int level, int group) { return level != 0 && group == 1; }

// The callees of a root with the log value `Log`: the steps, the level-3 retry, the reply filter and the
// ordinary mate search of the capture fallback write the log when the root does. The pre-check of levels
// 7 to 9 has no logging form: it writes nothing either way.
template <bool Log>
struct TRealRootCallees {
    template <int Level, int Group>
    static u8 BuildCandidates(TChessboard& board, TMove* list, const TMove* kept, bool knightCycle)
    {
        return GenerateFFMRootCandidates<Level, BuilderVerifies(Level, Group)>(board, list, kept, knightCycle);
    }
    template <int Level, int Group>
    static bool Step(TChessboard& board, u16 depth)
    {
        return FindForcedMateThreadLevel<Level, Group, Log, true, false, FFMRootStepQuickDepth(Level)>(board, depth);
    }
    template <int Group>
    static bool PreCheckStep(TChessboard& board, u16 depth)
    {
        return FindForcedMateThreadLevel<2, Group, false, true, false, -11>(board, depth);
    }
    static TSearchResult FallbackMateSearch(TChessboard& reply) { return FindMate<SM_SOLVE, Log>(reply, true); }
    static bool KnightCycle(const TChessboard& board) { return IsKnightCheckCycle(board, 8); }
    // The search state's heuristics-fallback switch (off until the choice of heuristics sets it).
    static bool HeuristicsFallbackEnabled(const TChessboard& board)
    {
        return board.PlyStack && board.PlyStack->SearchState.Data.EnableHeurFallback != 0;
    }
    static void Sleep(u32 ms) { SleepMilliseconds(ms); }
};

// The group's filter: the special-heuristics test for group yes only. The group travels in the reply
// board's ply stack; the instances differ only in the template argument.
template <int Group, bool Log>
struct TRealRootCalleesOfGroup : TRealRootCallees<Log> {
    static int FilterReplies(TChessboard& child, u8 count, TMove* replies)
    {
        return FilterAndOrderDefenderReplies<0, Group == 1, Log>(child, count, replies);
    }
};

} // namespace

template <int ThreatLevel, int HeuristicsGroup, bool LogMoves>
bool FindForcedMateRoot(TChessboard& board, i16)
{
    return FindForcedMateRootWith<ThreatLevel, HeuristicsGroup, TRealRootCalleesOfGroup<HeuristicsGroup, LogMoves>, LogMoves>(board);
}

#define KV_FFM_ROOTS_OF_LEVEL(level, log)                               \
    template bool FindForcedMateRoot<level, 1, log>(TChessboard&, i16); \
    template bool FindForcedMateRoot<level, 0, log>(TChessboard&, i16); \
    template bool FindForcedMateRoot<level, 255, log>(TChessboard&, i16);
#define KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(level) \
    KV_FFM_ROOTS_OF_LEVEL(level, false)        \
    KV_FFM_ROOTS_OF_LEVEL(level, true)

KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(0)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(1)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(2)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(3)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(4)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(5)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(6)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(7)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(8)
KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS(9)
#undef KV_FFM_ROOTS_OF_LEVEL_BOTH_LOGS
#undef KV_FFM_ROOTS_OF_LEVEL
