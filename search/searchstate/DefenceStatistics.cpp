#include "search/searchstate/DefenceStatistics.h"

#include <cstring>
#include <new>

#include "platform/System.h"
#include "problems/ProblemContext.h"

namespace {

u32 MoveAsU32(const TMove& m)
{
    u32 v;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

bool IsSameReply(u32 a, u32 b) { return (a & 0xFFFF) == (b & 0xFFFF) && ((a >> 16) & 31) == ((b >> 16) & 31); }

} // namespace

TFirstMoveStatsGuardPtr MakeFirstMoveStatsGuard(const TMove& move, TProblemContext& problem, TDefenceResultList& statistics)
{
    auto* guard = new (std::nothrow) TFirstMoveStatsGuard{move, &problem, &statistics, problem.DefenceNodeCounter.load(), (u32)GetTickCountMs(), 0, 0};
    return TFirstMoveStatsGuardPtr(guard);
}

void RecordFirstMoveStats(TFirstMoveStatsGuard* guard) noexcept
{
    if (!guard) return;
    // The guard's problem and statistics come from references (MakeFirstMoveStatsGuard): never null.
    if (!guard->Discard) {
        TDefenceResult record;
        record.Move = MoveAsU32(guard->Move);
        record.Count = (i64)(guard->Problem->DefenceNodeCounter.load() - guard->StartCount);
        // 32-bit ticks: the difference stays right across a wrap of the counter.
        record.Value = (u32)GetTickCountMs() - guard->StartTime;
        record.Flag = guard->Flag;
        std::vector<TDefenceResult>& list = guard->Statistics->Results;
        bool known = false;
        if (guard->Statistics->bUnique)
            for (const TDefenceResult& r : list)
                if (IsSameReply(r.Move, record.Move)) known = true;
        try {
            if (!known) list.push_back(record);
        } catch (...) {
            // A record that cannot be kept is lost; the analysis goes on without it.
        }
    }
    delete guard;
}
