// What a solve has found so far: the list of key moves the solve driver fills, and the process-wide
// pool of key-move rings through which an all-solutions solve publishes its key moves while it runs.
#pragma once
#include <atomic>
#include <vector>

#include "core/Types.h"
#include "search/searchstate/KeyMoveRing.h"

// The key moves handed to the solve driver. With bUnique a move equal to a listed one (same from,
// to and promotion figure) is not added again. A caller may hand in a list that already holds the
// keys of an earlier, interrupted solve.
struct TKeyMoveList {
    std::vector<TMove> Moves;
    // Legal first moves that no pass decided, because the pass that would have (the final one) did not
    // run: neither keys nor refuted. Filled by the solve drivers at their end.
    std::vector<TMove> Undecided;
    bool bUnique = true;

    bool Contains(const TMove& move) const;
    void Add(const TMove& move);
    size_t Size() const { return Moves.size(); }
    bool Empty() const { return Moves.empty(); }
};

constexpr int KeyMoveRingCount = 4;
extern TKeyMoveRing KeyMoveRingPool[KeyMoveRingCount];
extern std::atomic<u64> KeyMoveRingsInUse;

// Sets every ring free and empty; run once before the program entry.
void InitKeyMoveRingPool();
// A free ring, reset and marked in use; null when all are taken (the solve then publishes nothing).
TKeyMoveRing* AcquireKeyMoveRing();
// Gives a ring taken by AcquireKeyMoveRing back to the pool; null is ignored.
void ReleaseKeyMoveRing(TKeyMoveRing* ring);

// Key of a move in the problem's first-move map: from, to and promotion figure, in that order.
constexpr u32 FirstMoveKey(const TMove& m) { return ((u32)m.From << 16) | ((u32)m.To << 8) | m.PromotionType(); }
