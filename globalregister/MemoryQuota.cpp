// The memory quota of precalculated data: what a sub-register holds, what all hold together with the
// claims of the loads in progress, and room made by unloading sub-registers nobody uses, longest unused
// first.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/System.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PrecalcMessages.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/SubregisterLoader.h"

namespace {

using TGuard = TPlatformLockGuard<TPlatformRecursiveLock>;

struct TUnloadCandidate {
    u64 Size;
    TGlobalSubregister* Subregister;
};

bool KeepsAll(const TGlobalRegister& reg) { return reg.m_nKeepAllCount.load() != 0; }

// Free bytes under the quota; sets the type's claim. The caller holds m_csLoaded.
i64 FreeRoom(TGlobalRegister& reg, u64 typeKey, u64 size, u64 quota)
{
    u64 loaded;
    {
        TPlatformLockGuard guard(PendingLoadLock);
        const auto it = PendingLoadMap.find(typeKey);
        if (it != PendingLoadMap.end()) it->second = size;
        loaded = reg.GetLoadedDataSize(typeKey);
    }
    i64 free = (i64)quota - (i64)loaded;
    if (free >= (i64)size) return free;
    const u64 workingSet = GetProcessWorkingSetBytes();
    if (workingSet < loaded) free = (i64)quota - (i64)((workingSet + loaded) / 2);
    return free;
}

// Grouped by last-use tick (longest unused first), then by sub-register.
std::vector<TUnloadCandidate> BuildUnloadCandidates(TGlobalRegister& reg)
{
    std::multimap<std::pair<u64, TGlobalSubregister*>, u64> ordered;
    TGuard loaded(reg.m_csLoaded);
    TGuard refs(reg.m_csReferences);
    for (const auto& [key, sub] : reg.m_mapLoaded) {
        if (!sub) continue;
        const auto it = reg.m_mapReferences.find(sub);
        const u64 tick = it == reg.m_mapReferences.end() ? 0 : it->second.m_uLastUseTick;
        ordered.emplace(std::make_pair(tick, sub), sub->GetMemorySize());
    }
    std::vector<TUnloadCandidate> out;
    for (const auto& [order, size] : ordered) out.push_back({size, order.second});
    return out;
}

// Passed over: a sub-register in use, one loaded while the register kept everything, and one whose type is being
// loaded. References are counted in every mode (a table a thread reads is never freed), so a sub-register
// loaded while the register keeps everything carries its own mark instead of the use count its ignored releases
// would leave it.
bool IsUnloadable(TGlobalRegister& reg, TGlobalSubregister* sub)
{
    const auto it = reg.m_mapReferences.find(sub);
    if (it != reg.m_mapReferences.end() && (it->second.m_nUseCount != 0 || it->second.m_bPinned)) return false;
    TPlatformLockGuard guard(PendingLoadLock);
    return PendingLoadMap.count(sub->m_uKey) == 0;
}

} // namespace

u64 GetUnpackLimit()
{
    const u64 physical = GetTotalPhysicalMemory();
    const TGlobalRegister* reg = GlobalRegisterInstance;
    // Three quarters of the physical memory, capped at the largest signed 64-bit value.
    return reg && KeepsAll(*reg) ? std::min<u64>(physical / 4 * 3, (u64)INT64_MAX) : physical / 2;
}

bool HasRoomForSubregister(u64 typeKey, u64 size)
{
    TGlobalRegister* reg = GlobalRegisterInstance;
    if (!reg) return false;
    const u64 quota = ReadPrecalcSettings().MemoryQuotaBytes;
    TGuard loaded(reg->m_csLoaded);
    return FreeRoom(*reg, typeKey, size, quota) >= (i64)size;
}

bool CheckSubregisterMemoryQuota(u64 size, u64 typeKey)
{
    TGlobalRegister* reg = GlobalRegisterInstance;
    if (!reg) return false;
    const u64 quota = ReadPrecalcSettings().MemoryQuotaBytes;
    if (size >= quota) {
        if (KeepsAll(*reg)) ShowQuotaExceededMessage();
        return false;
    }
    i64 need;
    {
        TGuard loaded(reg->m_csLoaded);
        const i64 free = FreeRoom(*reg, typeKey, size, quota);
        if (free >= (i64)size) return true;
        need = (i64)size - free;
        const std::vector<TUnloadCandidate> candidates = BuildUnloadCandidates(*reg);
        std::vector<bool> unloaded(candidates.size(), false);
        for (int pass = 0; pass < 3 && need > 0; ++pass) {
            for (size_t i = 0; i < candidates.size() && need > 0; ++i) {
                if (unloaded[i]) continue;
                TGuard refs(reg->m_csReferences);
                if (!IsUnloadable(*reg, candidates[i].Subregister)) continue;
                UnloadSubregister(*reg, candidates[i].Subregister, false);
                unloaded[i] = true;
                need -= (i64)candidates[i].Size;
            }
        }
    }
    if (need <= 0) return true;
    if (KeepsAll(*reg)) ShowQuotaExceededMessage();
    return false;
}
