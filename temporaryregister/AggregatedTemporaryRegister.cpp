// The temporary register as the search sees it: its own table of proved results and the sub-registers of
// results that hold only under one set of special heuristics.
//
// Sub-registers are created under SubRegisterLock and entered into the map under Lock held exclusively,
// so that look-ups (Lock shared) never walk the map while it changes; Clear destroys sub-registers only
// while holding SubRegisterLock too, so no Add can be filling one at that moment. Entries of a
// sub-register are counted in DoubtfulElementsIn under the sub-register's TableLock, by the insertion
// that made them and by the removal that drops them.
#include <new>

#include "platform/System.h"
#include "temporaryregister/TemporaryRegister.h"

namespace {

void SubtractAtomic(std::atomic<u32>& counter, u64 amount) { counter.fetch_sub((u32)amount); }

// The stamps of the sub-register maps, handed out in turn from 1: a thread's remembered look-up starts at 0,
// which no map has.
std::atomic<u64> NextSubRegistersStamp{1};

// The sub-register (or null) that the calling thread's last look-up found for Key in the map of that Stamp. A
// sub-register is destroyed only by a change that renews the stamp of the map holding it, so a remembered one
// whose stamp is still its map's is alive and still the one the map holds for the key.
struct TLastSubRegisterLookUp {
    u64 Stamp = 0;
    i64 Key = 0;
    const TTemporaryChessboardRegister<1>* Sub = nullptr;
};
thread_local TLastSubRegisterLookUp LastSubRegisterLookUp;

} // namespace

void TAggregatedTemporaryChessboardRegister::RenewSubRegistersStamp() { SubRegistersStamp = NextSubRegistersStamp.fetch_add(1); }

TAggregatedTemporaryChessboardRegister::TAggregatedTemporaryChessboardRegister()
{
    // Every look-up of the search takes Lock shared.
    Lock.CountReadersPerThread();
    RenewSubRegistersStamp();
    const u64 now = GetTickCountMs();
    LastCleanupTick = now >= 100 ? now - 100 : 0;
}

TAggregatedTemporaryChessboardRegister::~TAggregatedTemporaryChessboardRegister() { Clear(0, true); }

u32 TAggregatedTemporaryChessboardRegister::GetElementsCount() const
{
    return TableCount.load() + DoubtfulElementsIn.load() + ElementsIn.load();
}

TAggregatedTemporaryChessboardRegister::TSubRegister* TAggregatedTemporaryChessboardRegister::FindSubRegister(i64 key) const
{
    const auto it = SubRegisters.find(key);
    return it == SubRegisters.end() ? nullptr : it->second.get();
}

const TAggregatedTemporaryChessboardRegister::TSubRegister* TAggregatedTemporaryChessboardRegister::FindSubRegisterForLookUp(i64 key) const
{
    TLastSubRegisterLookUp& last = LastSubRegisterLookUp;
    if (last.Stamp == SubRegistersStamp && last.Key == key) return last.Sub;
    const TSubRegister* sub = FindSubRegister(key);
    last = {SubRegistersStamp, key, sub};
    return sub;
}

i8 TAggregatedTemporaryChessboardRegister::Find(u16 n, const TChessboard& board, u32 heur, u32 heurParams) const
{
    return Find(n, board.Fields, heur, heurParams);
}

// Called with Lock held shared, which keeps every table's bucket array in place. The sub-register that a
// look-up falls back on is looked for before the own table is asked (the answer is the same either way), so
// that the bucket words of both tables are read from memory back to back: the fall-back then finds its word
// at hand instead of waiting for it after the own table's probe. A table whose bucket filter shuts the
// position out is not asked at all (its stripe not taken, its container not read); the position's filter bits
// are computed once for both tables, and only when a filter is not empty.
struct TAggregatedTemporaryChessboardRegister::TLookUpStart {
    const TSubRegister* Sub;
    u64 OwnFilter, SubFilter;
    const u8* Position;
    u64 Bits = 0;

    bool Admits(u64 filter)
    {
        if (filter == 0) return false;
        if (Bits == 0) Bits = TRegisterCombinedMap::FilterBitsOf(Position);
        return TRegisterCombinedMap::FilterAdmits(filter, Bits);
    }
};

TAggregatedTemporaryChessboardRegister::TLookUpStart
TAggregatedTemporaryChessboardRegister::StartLookUp(const u8* position, u32 hash, u32 heur, u32 heurParams) const
{
    const TSubRegister* sub = FindSubRegisterForLookUp(MakeHeuristicsKey(heur, heurParams));
    const u64 ownFilter = Table.PeekBucketFilter(hash);
    const u64 subFilter = sub ? sub->Table.PeekBucketFilter(hash) : 0;
    return {sub, ownFilter, subFilter, position};
}

i8 TAggregatedTemporaryChessboardRegister::Find(u16 n, const u8* position, u32 heur, u32 heurParams) const
{
    TSharedSpinLockGuard guard(Lock);
    const u32 hash = ChessboardHash(position);
    TLookUpStart start = StartLookUp(position, hash, heur, heurParams);
    const u8 own = start.Admits(start.OwnFilter) ? FindMovesMate(n, position, hash) : ProbeNoAnswer;
    if (own == 0 || own == 1) return (i8)own;
    return start.Admits(start.SubFilter) && start.Sub->FindNoMate(n, position, hash) == 0 ? TR_DOUBTFUL : TR_NO_ANSWER;
}

i8 TAggregatedTemporaryChessboardRegister::FindWithinDepths(u16 n, u16 bound, const TChessboard& board, u32 heur,
                                                            u32 heurParams) const
{
    return FindWithinDepths(n, bound, board.Fields, heur, heurParams);
}

i8 TAggregatedTemporaryChessboardRegister::FindWithinDepths(u16 n, u16 bound, const u8* position, u32 heur,
                                                            u32 heurParams) const
{
    TSharedSpinLockGuard guard(Lock);
    const u32 hash = ChessboardHash(position);
    TLookUpStart start = StartLookUp(position, hash, heur, heurParams);
    const u8 own = start.Admits(start.OwnFilter) ? FindInDepthRange(n, bound, position, hash) : ProbeNoAnswer;
    if (own <= 2) return (i8)own;
    return start.Admits(start.SubFilter) && start.Sub->FindNoMate(n, position, hash) == 0 ? TR_DOUBTFUL : TR_NO_ANSWER;
}

i32 TAggregatedTemporaryChessboardRegister::FindQuickestMate(u16 n, const TChessboard& board, u32 heur,
                                                             u32 heurParams) const
{
    return FindQuickestMate(n, board.Fields, heur, heurParams);
}

i32 TAggregatedTemporaryChessboardRegister::FindQuickestMate(u16 n, const u8* position, u32 heur, u32 heurParams) const
{
    const i8 answer = Find(n, position, heur, heurParams);
    if (answer != TR_MATE) return answer;
    u16 best = n;
    while (best >= 3 && Find((u16)(best - 2), position, heur, heurParams) == TR_MATE) best = (u16)(best - 2);
    return best;
}

bool TAggregatedTemporaryChessboardRegister::HasHeuristicMateInDepthRange(u16 n, u16 bound, const TChessboard& board,
                                                                          u32 heur, u32 heurParams) const
{
    TSharedSpinLockGuard guard(Lock);
    const TSubRegister* sub = FindSubRegisterForLookUp(MakeHeuristicsKey(heur, heurParams));
    if (!sub) return false;
    const u32 hash = ChessboardHash(board.Fields);
    // The mate must also lie within n: a longer one proves nothing about the plies remaining.
    return sub->FindInDepthRangeVariant(n, bound, board.Fields, hash) == 1 && sub->FindMovesMate(n, board.Fields, hash) == 1;
}

void TAggregatedTemporaryChessboardRegister::Add(u16 n, const TChessboard& board, u32 heur, u32 heurParams)
{
    AddWithFlag(n, board.Fields, heur, heurParams, 1);
}

void TAggregatedTemporaryChessboardRegister::Add(u16 n, const u8* position, u32 heur, u32 heurParams)
{
    AddWithFlag(n, position, heur, heurParams, 1);
}

void TAggregatedTemporaryChessboardRegister::AddWithFlag(u16 n, const TChessboard& board, u32 heur, u32 heurParams,
                                                         u8 flag)
{
    AddWithFlag(n, board.Fields, heur, heurParams, flag);
}

void TAggregatedTemporaryChessboardRegister::AddWithFlag(u16 n, const u8* position, u32 heur, u32 heurParams, u8 flag)
{
    const u32 capacity = Capacity.load();
    if (GetElementsCount() >= capacity) {
        if (capacity == 0) return;
        EmptySomeDataWhenRegisterFull(*this, 0);
    }
    if (flag && n == 3 && !bStoreShortEntries.load(std::memory_order_relaxed)) return;
    TCriticalSectionGuard subRegisterGuard(SubRegisterLock, true);
    try {
        GetOrCreateSubRegister(MakeHeuristicsKey(heur, heurParams))->InsertHeuristicEntry(n, position, flag == 0);
    } catch (const std::bad_alloc&) {
        if (capacity != 0) EmptySomeDataWhenRegisterFull(*this, 0);
    }
}

// Called with SubRegisterLock held, so no other thread creates a sub-register meanwhile.
TAggregatedTemporaryChessboardRegister::TSubRegister* TAggregatedTemporaryChessboardRegister::GetOrCreateSubRegister(i64 key)
{
    {
        TSharedSpinLockGuard guard(Lock);
        if (TSubRegister* sub = FindSubRegister(key)) return sub;
    }
    auto sub = std::make_unique<TSubRegister>();
    sub->Owner = this;
    sub->Table.SetBucketCount(BucketCount, false);
    sub->Stripes.SetBucketCount(sub->Table.GetBucketCount());
    TSubRegister* created = sub.get();
    TExclusiveSpinLockGuard guard(Lock);
    SubRegisters.emplace(key, std::move(sub));
    RenewSubRegistersStamp();
    return created;
}

void TAggregatedTemporaryChessboardRegister::AddDoubtful(u32 heur, u32 heurParams)
{
    TExclusiveSpinLockGuard guard(Lock);
    ++DoubtfulCounters[MakeHeuristicsKey(heur, heurParams)];
}

// Called with Lock held exclusively.
u32 TAggregatedTemporaryChessboardRegister::RemoveDoubtfulLocked(i64 key)
{
    u32& pending = DoubtfulCounters[key];
    if (pending > 0) {
        --pending;
        return 0;
    }
    TSubRegister* sub = FindSubRegister(key);
    if (!sub) return 0;
    const u64 removed = sub->Clear(true, nullptr, false);
    SubtractAtomic(DoubtfulElementsIn, removed);
    return (u32)removed;
}

u32 TAggregatedTemporaryChessboardRegister::RemoveDoubtful(u32 heur, u32 heurParams)
{
    WriteInfoLog("RemoveDoubtful start.", (i32)heur, (i32)heurParams);
    TExclusiveSpinLockGuard guard(Lock);
    u32 removed = 0;
    try {
        removed = RemoveDoubtfulLocked(MakeHeuristicsKey(heur, heurParams));
    } catch (const std::bad_alloc&) {
        // No room for the counter entry: nothing was pending, so nothing is held back.
    }
    WriteInfoLog("RemoveDoubtful complete.", (i32)heur, (i32)heurParams);
    return removed;
}

u32 TAggregatedTemporaryChessboardRegister::RemoveAllDoubtful()
{
    // One exclusive hold for all keys: a counter raised meanwhile must not be used up by this sweep.
    TExclusiveSpinLockGuard guard(Lock);
    u32 removed = 0;
    for (const auto& [key, pending] : DoubtfulCounters) {
        if (pending != 0) continue;
        const i32 heur = (i32)(u32)key, heurParams = (i32)(u32)((u64)key >> 32);
        WriteInfoLog("RemoveDoubtful start.", heur, heurParams);
        removed += RemoveDoubtfulLocked(key);
        WriteInfoLog("RemoveDoubtful complete.", heur, heurParams);
    }
    return removed;
}

u32 TAggregatedTemporaryChessboardRegister::RemoveNMovers(u16 n)
{
    WriteInfoLog("TAggregatedTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
    WriteInfoLog("TTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
    u32 removed;
    {
        TExclusiveSpinLockGuard tableGuard(TableLock);
        TRegisterAllStripesGuard stripes(Stripes);
        removed = Table.RemoveUpToNMovers(n, n);
        SubtractAtomic(TableCount, removed);
    }
    WriteInfoLog("TTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
    TExclusiveSpinLockGuard guard(Lock);
    const u16 secondLimit = n < 2 ? 0 : (u16)(n - 2);
    for (const auto& [key, sub] : SubRegisters) {
        WriteInfoLog("TTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
        u32 s;
        {
            TExclusiveSpinLockGuard tableGuard(sub->TableLock);
            TRegisterAllStripesGuard stripes(sub->Stripes);
            s = sub->Table.RemoveUpToNMovers(n, secondLimit);
            SubtractAtomic(sub->TableCount, s);
            SubtractAtomic(DoubtfulElementsIn, s);
        }
        WriteInfoLog("TTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
        removed += s;
    }
    WriteInfoLog("TAggregatedTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
    return removed;
}

void TAggregatedTemporaryChessboardRegister::Clear(i8 mode, bool noRepaint)
{
    TCriticalSectionGuard subRegisterGuard(SubRegisterLock, mode <= 0);
    TExclusiveSpinLockGuard guard(Lock);
    if (mode >= 0) TTemporaryChessboardRegister<0>::Clear(mode == 1, nullptr, noRepaint);
    if (mode <= 0) {
        for (auto& [key, sub] : SubRegisters) sub->Clear(false, &DoubtfulElementsIn, noRepaint);
        SubRegisters.clear();
        RenewSubRegistersStamp();
        DoubtfulElementsIn.store(0);
    }
}

void TAggregatedTemporaryChessboardRegister::SetBucketCount(u32 count, bool keepIfSame)
{
    TCriticalSectionGuard subRegisterGuard(SubRegisterLock, true);
    TExclusiveSpinLockGuard guard(Lock);
    // Read by Add when it creates a sub-register, under SubRegisterLock. Written only when it changes: a
    // register kept at its size is not written at all, so a reader that looks at the count meanwhile (the
    // searches of other threads) never meets a write.
    if (BucketCount != count) BucketCount = count;
    auto rebuild = [&](TSubRegister* sub, TTemporaryChessboardRegister<0>* own) {
        TRegisterCombinedMap& table = sub ? sub->Table : own->Table;
        std::atomic<u32>& tableCount = sub ? sub->TableCount : own->TableCount;
        TExclusiveSpinLockGuard tableGuard(sub ? sub->TableLock : own->TableLock);
        TRegisterStripeLocks& stripeLocks = sub ? sub->Stripes : own->Stripes;
        TRegisterAllStripesGuard stripes(stripeLocks);
        u64 dropped = 0;
        try {
            dropped = table.SetBucketCount(count, keepIfSame);
        } catch (const std::bad_alloc&) {
            dropped = tableCount.load();  // the table was emptied before the new array failed
        }
        stripeLocks.SetBucketCount(table.GetBucketCount());
        SubtractAtomic(tableCount, dropped);
        if (sub) SubtractAtomic(DoubtfulElementsIn, dropped);
    };
    rebuild(nullptr, this);
    for (auto& [key, sub] : SubRegisters) rebuild(sub.get(), nullptr);
}

void TAggregatedTemporaryChessboardRegister::Swap(TAggregatedTemporaryChessboardRegister& other)
{
    auto swapAtomic = [](auto& a, auto& b) { b.store(a.exchange(b.load())); };
    DepthMaps.swap(other.DepthMaps);
    std::swap(RootPosition, other.RootPosition);
    std::swap(bPruneImpliedEntries, other.bPruneImpliedEntries);
    std::swap(bTemporary, other.bTemporary);
    swapAtomic(bStoreShortEntries, other.bStoreShortEntries);
    std::swap(RootId, other.RootId);
    std::swap(Summary, other.Summary);
    SummaryMoves.swap(other.SummaryMoves);
    std::swap(SummaryMovesFlag, other.SummaryMovesFlag);
    SolvedFileName.swap(other.SolvedFileName);
    SummaryFileName.swap(other.SummaryFileName);
    swapAtomic(ElementsIn, other.ElementsIn);
    swapAtomic(TChessboardRegister<bool>::DoubtfulElementsIn, other.TChessboardRegister<bool>::DoubtfulElementsIn);
    swapAtomic(MemoryBudget, other.MemoryBudget);
    swapAtomic(UsableMemory, other.UsableMemory);
    swapAtomic(Capacity, other.Capacity);
    std::swap(Owner, other.Owner);
    {
        TRegisterAllStripesGuard stripes(Stripes), otherStripes(other.Stripes);
        Table.Swap(other.Table);
        Stripes.SetBucketCount(Table.GetBucketCount());
        other.Stripes.SetBucketCount(other.Table.GetBucketCount());
    }
    swapAtomic(TableCount, other.TableCount);
    SubRegisters.swap(other.SubRegisters);
    RenewSubRegistersStamp();
    other.RenewSubRegistersStamp();
    swapAtomic(DoubtfulElementsIn, other.DoubtfulElementsIn);
    DoubtfulCounters.swap(other.DoubtfulCounters);
    std::swap(LastCleanupTick, other.LastCleanupTick);
    std::swap(OwningProblem, other.OwningProblem);
    std::swap(BucketCount, other.BucketCount);
    // The sub-registers changed hands: their logs, clean-ups and counts go to their new holder.
    for (auto& [key, sub] : SubRegisters) sub->Owner = this;
    for (auto& [key, sub] : other.SubRegisters) sub->Owner = &other;
}
