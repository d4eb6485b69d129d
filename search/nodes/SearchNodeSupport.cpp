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
        if (m.From == move.From && m.To == move.To && m.PromotionType() == move.PromotionType()) return true;
    }
    return false;
}

thread_local u64 ThreadNodeTally = 0;

bool FindSolvedPositionInHeurMap(TProblemContext& problem, u16, const TChessboard& board, u32 heur, u32 heurParams)
{
    try {
        const u64 key = (u64)heur | ((u64)heurParams << 32);
        TPositionSquares squares;
        std::memcpy(squares.data(), board.Fields, 64);
        TPlatformLockGuard<TPlatformLock> guard(problem.HeuristicPositionsLock);
        const auto group = problem.HeuristicPositions.find(key);
        if (group == problem.HeuristicPositions.end()) return false;
        const auto it = group->second.find(squares);
        if (it == group->second.end()) return false;
        problem.NodeCounter.fetch_add(it->second, std::memory_order_relaxed);
        return true;
    } catch (const std::bad_alloc&) {
        AllocationFailures.fetch_add(1, std::memory_order_relaxed);
        return false;
    } catch (...) {
        return false;
    }
}

u64 GetAllocationFailureCount() { return AllocationFailures.load(); }

void CountAllocationFailure() { AllocationFailures.fetch_add(1, std::memory_order_relaxed); }
