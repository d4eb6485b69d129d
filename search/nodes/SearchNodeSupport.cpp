/*
 * Holds small services that the search nodes share: matching a move against a ring of key moves, a
 * per-thread node tally, a count of failed allocations, and a per-problem record of node counts
 * for solved positions. A count is stored under a pair of heuristic numbers and the 64 squares,
 * and a later hit adds it to the problem's node counters. Storing, finding and clearing take the
 * same lock; a failure while storing or finding is treated as no record.
 */
#include "search/nodes/SearchNodeSupport.h"

#include <cstring>
#include <new>

#include "problems/ProblemContext.h"
#include "search/nodes/KeyMoveRing.h"

namespace {

std::atomic<u64> AllocationFailures{0};

} // namespace

bool IsMoveInShortList(const TKeyMoveRing* ring, const TMove& move)
{
    if (!ring) return false;
    const int n = ring->Count.load(std::memory_order_acquire);
    for (int i = 0; i < n && i < KeyMoveRingCapacity; ++i) {
        const TMove& m = ring->Moves[i];
        // SortKey takes no part, so a move matches whatever its sort value; two promotions on the
        // same squares stay apart.
        if (m.From == move.From && m.To == move.To && m.PromotionType() == move.PromotionType()) return true;
    }
    return false;
}

thread_local u64 ThreadNodeTally = 0;

namespace {

// heur fills the low half and heurParams the high half, so no two pairs share a key: heur 3 with
// heurParams 2 gives 0x200000003.
u64 HeuristicPositionKey(u32 heur, u32 heurParams) { return (u64)heur | ((u64)heurParams << 32); }

TPositionSquares SquaresOf(const TChessboard& board)
{
    TPositionSquares squares;
    std::memcpy(squares.data(), board.Fields, 64);
    return squares;
}

// The recorded count of the position under the key, added to the node counter (and to the defence node
// counter with `defence`). False when not recorded or on any failure.
bool CreditSolvedPosition(TProblemContext& problem, const TChessboard& board, u32 heur, u32 heurParams, bool defence)
{
    try {
        const TPositionSquares squares = SquaresOf(board);
        u64 count;
        {
            TPlatformLockGuard<TPlatformLock> guard(problem.HeuristicPositionsLock);
            const auto group = problem.HeuristicPositions.find(HeuristicPositionKey(heur, heurParams));
            if (group == problem.HeuristicPositions.end()) return false;
            const auto it = group->second.find(squares);
            if (it == group->second.end()) return false;
            // The count is copied out under the lock, since another thread may overwrite or clear
            // the entry once the guard is gone; the atomic counters below need no lock.
            count = it->second;
        }
        problem.NodeCounter.fetch_add(count, std::memory_order_relaxed);
        if (defence) problem.DefenceNodeCounter.fetch_add(count, std::memory_order_relaxed);
        return true;
    } catch (const std::bad_alloc&) {
        AllocationFailures.fetch_add(1, std::memory_order_relaxed);
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace

bool LookupSolvedPositionInHeurMap(TProblemContext& problem, u16, const TChessboard& board, u32 heur, u32 heurParams)
{
    return CreditSolvedPosition(problem, board, heur, heurParams, true);
}

void InsertHeuristicPosition(TProblemContext& problem, u16, const TChessboard& board, u32 heur, u32 heurParams, u64 count)
{
    // A zero is not stored, so it neither creates a group nor replaces an earlier count.
    if (count == 0) return;
    try {
        const TPositionSquares squares = SquaresOf(board);
        TPlatformLockGuard<TPlatformLock> guard(problem.HeuristicPositionsLock);
        // Creates the group on first use and overwrites an older count of the same squares, so a
        // lookup credits the latest one.
        problem.HeuristicPositions[HeuristicPositionKey(heur, heurParams)][squares] = count;
    } catch (const std::bad_alloc&) {
        AllocationFailures.fetch_add(1, std::memory_order_relaxed);
    } catch (...) {
    }
}

void ClearHeuristicPositions(TProblemContext& problem)
{
    TPlatformLockGuard<TPlatformLock> guard(problem.HeuristicPositionsLock);
    problem.HeuristicPositions.clear();
}

bool FindSolvedPositionInHeurMap(TProblemContext& problem, u16, const TChessboard& board, u32 heur, u32 heurParams)
{
    return CreditSolvedPosition(problem, board, heur, heurParams, false);
}

u64 GetAllocationFailureCount() { return AllocationFailures.load(); }

void CountAllocationFailure() { AllocationFailures.fetch_add(1, std::memory_order_relaxed); }
