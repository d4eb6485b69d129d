#include "temporaryregister/ChessboardRegister.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "platform/System.h"
#include "temporaryregister/TemporaryRegister.h"

namespace {

constexpr double UsableMemoryShare = 0.73;

// Whether a stored result at `storedDepth` is implied by a new one at `depth` and may go.
bool IsImpliedByNewResult(u16 storedDepth, bool storedResult, u16 depth, bool result, bool defence)
{
    if (storedResult != result) return false;
    if (!defence) return result ? storedDepth > depth : storedDepth < depth;
    return result ? storedDepth < depth : storedDepth > depth;
}

std::string MakeIncoherenceText(bool defence)
{
    if (LanguageId == 0)
        return defence ? "Sprzeczna informacja w TChessboardRegister::InsertDefence()"
                       : "Sprzeczna informacja w TChessboardRegister::Insert()";
    return "Incoherent information in TChessboardRegister::Insert()";
}

} // namespace

TChessboardRegister<bool>::TChessboardRegister() { ComputeCapacity(); }

TChessboardRegister<bool>::~TChessboardRegister() = default;

u32 TChessboardRegister<bool>::GetElementsCount() const { return ElementsIn.load(); }

u32 TChessboardRegister<bool>::GetDoubtfulElementsCount() const { return DoubtfulElementsIn.load(); }

u32 TChessboardRegister<bool>::RemoveAllDoubtful() { return 0; }

void TChessboardRegister<bool>::ComputeCapacity()
{
    u64 budget = (u64)EngineSettings.TempRegMemoryQuotaMB << 20;
    // Read afresh on each call, as the register's capacity follows the machine it runs on now.
    const u64 total = GetMemoryStatus().TotalPhysicalBytes;
    // A platform that cannot tell its memory (0) leaves the option's budget as it is: the minimum with 0 would
    // give the register no room at all, and every solve would run without it.
    if (total != 0) budget = std::min(budget, total);
    SetMemoryBudget(budget);
}

void TChessboardRegister<bool>::SetMemoryBudget(u64 bytes)
{
    const u64 usable = (u64)((double)bytes * UsableMemoryShare);
    MemoryBudget.store(bytes);
    UsableMemory.store(usable);
    const u64 entries = usable / RegisterBytesPerEntry;
    // Held at the largest 32-bit count: cut to 32 bits, a budget of hundreds of gigabytes would wrap round to a
    // register of a few entries.
    Capacity.store((u32)std::min<u64>(entries, std::numeric_limits<u32>::max()));
}

u32 TChessboardRegister<bool>::Clear()
{
    DepthMaps.clear();
    SummaryMoves.clear();
    // Only the two result marks: with both at 0 the rest of the summary (the results of the position tied
    // before) is read by nothing, and each record of a solve writes its own fields before it sets its mark.
    // A constructed register holds a summary of zeros; a cleared one keeps the old fields behind the marks
    // (clearing resets the marks alone), and they go to the next file with the marks at 0, where every
    // reader passes over them.
    Summary.HasPartialResult = 0;
    Summary.HasCompleteResult = 0;
    const u32 old = ElementsIn.exchange(0);
    DoubtfulElementsIn.store(0);
    bStoreShortEntries.store(1);
    return old;
}

// The clean-up runs before Lock is taken: it takes the register's locks itself.
bool TChessboardRegister<bool>::IsFullAfterCleanup()
{
    const TChessboardRegister<bool>* counted = Owner ? static_cast<const TChessboardRegister<bool>*>(Owner) : this;
    const u32 capacity = Capacity.load();
    if (counted->GetElementsCount() < capacity) return false;
    TAggregatedTemporaryChessboardRegister* target =
        Owner ? Owner : dynamic_cast<TAggregatedTemporaryChessboardRegister*>(this);
    if (target) EmptySomeDataWhenRegisterFull(*target, 0);
    return counted->GetElementsCount() >= capacity;
}

void TChessboardRegister<bool>::Insert(u16 depth, const TChessboard& board, bool result, const u32* value, bool save)
{
    InsertResult(depth, board.Fields, result, value, save, false);
}

void TChessboardRegister<bool>::Insert(u16 depth, const u8* position, bool result, const u32* value, bool save)
{
    InsertResult(depth, position, result, value, save, false);
}

void TChessboardRegister<bool>::InsertDefence(u16 depth, const TChessboard& board, bool result, const u32* value, bool save)
{
    InsertResult(depth, board.Fields, result, value, save, true);
}

void TChessboardRegister<bool>::InsertDefence(u16 depth, const u8* position, bool result, const u32* value, bool save)
{
    InsertResult(depth, position, result, value, save, true);
}

void TChessboardRegister<bool>::InsertResult(u16 depth, const u8* position, bool result, const u32* value, bool save,
                                             bool defence)
{
    if (!bStoreShortEntries.load(std::memory_order_relaxed) && depth <= 3) return;
    if (IsFullAfterCleanup()) return;

    TExclusiveSpinLockGuard guard(Lock);
    const u8 known = defence ? FindDefence(depth, position, nullptr) : Find(depth, position);
    bool bAdded = false;
    if (known == ProbeNoAnswer) {
        const TChessboardRegisterItem item = TChessboardRegisterItem::FromFields(position);
        TInfo info;
        info.Depth = depth;
        info.Value = value ? *value : 0;
        info.Result = result;
        try {
            bAdded = DepthMaps[depth].emplace(item, info).second;
        } catch (const std::bad_alloc&) {
            // No memory for the entry: the result is dropped like that of a full register, which costs only
            // work (nothing is read from a missing entry), where the error passing on would end the solve.
        }
        if (bAdded && !defence) ElementsIn.fetch_add(1);
        if (bAdded && bPruneImpliedEntries) PruneImpliedEntries(item, depth, result, defence);
    } else if ((known == 1) != result) {
        throw MakeIncoherenceText(defence);
    }
    // A result the register already answers the same way adds nothing, also while a file loads.
    if (save) SaveSolvedProblemFile();
}

void TChessboardRegister<bool>::PruneImpliedEntries(const TChessboardRegisterItem& item, u16 depth, bool result,
                                                    bool defence)
{
    const u16 parity = defence ? 0 : 1;
    for (auto& [storedDepth, map] : DepthMaps) {
        if ((storedDepth & 1) != parity || storedDepth == depth) continue;
        const auto it = map.find(item);
        if (it == map.end() || !IsImpliedByNewResult(storedDepth, it->second.Result, depth, result, defence)) continue;
        map.erase(it);
        if (!defence) ElementsIn.fetch_sub(1);
    }
}

u8 TChessboardRegister<bool>::Find(u16 depth, const TChessboard& board) const { return Find(depth, board.Fields); }

u8 TChessboardRegister<bool>::Find(u16 depth, const u8* position) const
{
    TSharedSpinLockGuard guard(Lock);
    const TChessboardRegisterItem item = TChessboardRegisterItem::FromFields(position);
    for (const auto& [d, map] : DepthMaps) {
        if ((d & 1) == 0) continue;
        const auto it = map.find(item);
        if (it == map.end()) continue;
        if (it->second.Result && d <= depth) return 1;
        if (!it->second.Result && d >= depth) return 0;
    }
    return ProbeNoAnswer;
}

u8 TChessboardRegister<bool>::FindDefence(u16 depth, const TChessboard& board, u32* value) const
{
    return FindDefence(depth, board.Fields, value);
}

u8 TChessboardRegister<bool>::FindDefence(u16 depth, const u8* position, u32* value) const
{
    TSharedSpinLockGuard guard(Lock);
    const TChessboardRegisterItem item = TChessboardRegisterItem::FromFields(position);
    for (const auto& [d, map] : DepthMaps) {
        if ((d & 1) != 0) continue;
        const auto it = map.find(item);
        if (it == map.end()) continue;
        const bool decides = it->second.Result ? d >= depth : d <= depth;
        if (!decides) continue;
        if (value) *value = it->second.Value;
        return it->second.Result ? 1 : 0;
    }
    return ProbeNoAnswer;
}
