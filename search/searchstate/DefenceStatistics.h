// What each Black reply of the first level of a best-defence analysis cost: a guard made before the reply
// is searched records, when it goes out of scope on whatever path, the nodes and milliseconds the reply
// took into the analysis's statistics list (TProblemContext::FlagBestCountedDefence reads the list).
#pragma once
#include <memory>

#include "core/Types.h"

class TProblemContext;
struct TDefenceResultList;

struct TFirstMoveStatsGuard {
    TMove Move;
    TProblemContext* Problem;
    TDefenceResultList* Statistics;
    u64 StartCount;   // the problem's defence node counter when the guard was made
    u32 StartTime;    // millisecond tick count (32 bits) when the guard was made
    u8 Flag;          // carried into the record
    u8 Discard;       // set: nothing is recorded
};

// The guard's deleter: appends the record (unless discarded, or already there for a unique list) and frees
// the guard. A null guard does nothing; never throws.
void RecordFirstMoveStats(TFirstMoveStatsGuard* guard) noexcept;

struct TFirstMoveStatsDeleter {
    void operator()(TFirstMoveStatsGuard* guard) const noexcept { RecordFirstMoveStats(guard); }
};
using TFirstMoveStatsGuardPtr = std::unique_ptr<TFirstMoveStatsGuard, TFirstMoveStatsDeleter>;

// A guard started now; null when it cannot be allocated (the reply then goes unrecorded).
TFirstMoveStatsGuardPtr MakeFirstMoveStatsGuard(const TMove& move, TProblemContext& problem, TDefenceResultList& statistics);
