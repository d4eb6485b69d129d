// Clean-up of a full temporary register.
//
// It gives up the least valuable results first: doubtful results whose heuristics no pass holds on to,
// then results about short sub-problems, which are the cheapest to find again, moving up from the
// shortest until enough room is free. One clean-up runs at a time in the whole process, and at most one
// per 16 ms, so that threads that found the register full while another thread cleaned it return at once.
#include <cstdlib>

#include "platform/System.h"
#include "temporaryregister/TemporaryRegister.h"

namespace {

constexpr u64 MinCleanupSpacingMs = 16;
constexpr u32 SoftDoubtfulEnough = 0x40000;
constexpr u32 HardDoubtfulEnough = 4096;
constexpr u32 SoftMinimumRemoved = 0x80000;
constexpr u32 HardMinimumRemoved = 4096;
constexpr u16 LongestRemovedCount = 255;

TCriticalSection& GetCleanupLock()
{
    static TCriticalSection lock(4000);
    return lock;
}

u32 FreeRoom(const TAggregatedTemporaryChessboardRegister& reg, u32 capacity)
{
    const u32 count = reg.GetElementsCount();
    return count < capacity ? capacity - count : 0;
}

// The test that memory is available again.
bool CanAllocateAgain()
{
    void* probe = std::malloc(1024);
    if (!probe) return false;
    std::free(probe);
    return true;
}

} // namespace

void EmptySomeDataWhenRegisterFull(TAggregatedTemporaryChessboardRegister& reg, u8 soft)
{
    reg.WriteInfoLog("EmptySomeDataWhenRegisterFull started", soft, 0);
    TCriticalSectionGuard guard(GetCleanupLock(), true);
    if (GetTickCountMs() <= reg.LastCleanupTick + MinCleanupSpacingMs) return;
    const u32 capacity = reg.Capacity.load();
    if (soft && FreeRoom(reg, capacity) >= capacity / 4) return;

    u64 removed = reg.RemoveAllDoubtful();
    bool enough = removed > (soft ? SoftDoubtfulEnough : HardDoubtfulEnough);
    if (!enough && reg.bStoreShortEntries.load()) {
        removed += reg.RemoveNMovers(3);
        enough = removed > HardDoubtfulEnough;
        if (removed < capacity / 3) {
            // Too few short results to make room: stop storing them until the register is cleared.
            reg.bStoreShortEntries.store(0);
            TSharedSpinLockGuard lockGuard(reg.Lock);
            for (auto& [key, sub] : reg.SubRegisters) sub->bStoreShortEntries.store(0);
        }
    }
    const u64 minimum = soft ? std::max<u64>(capacity / 12, SoftMinimumRemoved) : std::max<u64>(capacity / 25, HardMinimumRemoved);
    bool stopped = false;
    for (u32 n = 5; n <= LongestRemovedCount; n += 2) {
        if (enough && CanAllocateAgain()) {
            stopped = true;
            break;
        }
        // n first, then n - 1, in two statements: within one expression the order of the two calls (and of their
        // lines in the register's log) would be left to the compiler.
        removed += reg.RemoveNMovers((u16)n);
        removed += reg.RemoveNMovers((u16)(n - 1));
        if (removed > minimum) enough = true;
        if (FreeRoom(reg, capacity) >= capacity / 5) enough = true;
    }
    if (!stopped) reg.WriteInfoLog("!!!! EmptySomeDataWhenRegisterFull failed.", 0, 0);
    reg.WriteInfoLog("EmptySomeDataWhenRegisterFull complete", 0, 0);
    reg.LastCleanupTick = GetTickCountMs();
}
