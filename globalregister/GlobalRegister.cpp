#include "globalregister/GlobalRegister.h"

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/SubregisterLoader.h"
#include "core/SpecialHeuristicNames.h"

TGlobalRegister* GlobalRegisterInstance = nullptr;
TPlatformLock GlobalRegisterLoadLock(2000);
TPlatformLock PendingLoadLock(2000);
std::map<u64, u64> PendingLoadMap;
TPlatformLock PrecalcDiskReadLock(4000);
TPlatformLock TwoBitWriteLock(2000);
TPlatformLock GlobalRegisterUseLock(4000);

namespace {

std::atomic<u64> TypesVersion{0};

void CountTypesChange() { TypesVersion.fetch_add(1, std::memory_order_acq_rel); }


enum class TGetKind { Filtered, Unfiltered, ByMaterial, ByMaterialForBoard };

using TLoadedGuard = TPlatformLockGuard<TPlatformRecursiveLock>;

int MenBesidesKings(const TChessboard& b)
{
    u8 sum = 0;
    for (int i = 0; i < 10; ++i) sum = (u8)(sum + b.FigureCounts()[i]);
    return sum;
}

// Under m_csLoaded: whether the key is filed, and the sub-register with a new reference (null for a type
// without data, or when the reference cannot be had).
bool FindFiled(TGlobalRegister& reg, u64 key, TGlobalSubregister*& result)
{
    TLoadedGuard loaded(reg.m_csLoaded);
    const auto it = reg.m_mapLoaded.find(key);
    if (it == reg.m_mapLoaded.end()) return false;
    result = it->second && reg.AddSubregisterReference(it->second) ? it->second : nullptr;
    return true;
}

bool PassesCutOffs(const TChessboard& b)
{
    const u16 p = b.PliesLeft;
    const bool few = MenBesidesKings(b) <= 2;
    const bool all = b.Problem && (b.Problem->SolvingMode & SMF_ALLSOLUTIONS);
    const bool queen = b.WhiteQueens > 0;
    const u32 blocking = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_ASSERTBLACKKINGSURROUNDED;
    if (queen && !(b.Heur & blocking)) {
        const u16 load = all ? 13 : 19, fewLoad = all ? 9 : 15;
        return p >= load || (few && p >= fewLoad);
    }
    const u16 load = all ? 15 : 21, fewLoad = all ? 13 : 19, fewQueenLoad = all ? 11 : 17;
    return p >= load || (few && p >= fewLoad) || (few && queen && p >= fewQueenLoad);
}

bool PassesMenTest(const TChessboard& b, TGetKind kind, u64 key)
{
    const int men = MenBesidesKings(b) + 2;
    const bool inFilter = kind == TGetKind::Filtered && b.PlyStack && b.PlyStack->SearchState.Data.ReplyFilterRunning;
    if (inFilter) {
        if (men >= 6) return false;
        if (men >= 5 && ReadPrecalcSettings().UseDataPackedForRandomAccess < 2) return false;
        return true;
    }
    if (kind == TGetKind::ByMaterial || kind == TGetKind::ByMaterialForBoard || (key & 1) == 0) return men < 8;
    return true;
}

void RecordUnavailable(TGlobalRegister& reg, u64 key)
{
    TLoadedGuard loaded(reg.m_csLoaded);
    reg.m_mapLoaded.emplace(key, nullptr);
    CountTypesChange();
}

void ErasePending(u64 key)
{
    TPlatformLockGuard guard(PendingLoadLock);
    PendingLoadMap.erase(key);
}

void DestroyUnreferenced(TGlobalRegister& reg, TGlobalSubregister* sub)
{
    {
        TLoadedGuard refs(reg.m_csReferences);
        reg.m_mapReferences.erase(sub);
    }
    delete sub;
}

// A board inside the quicker-mate analysis asks the same types again and again: their data go into memory even
// when disk access is forced. The search context has one nesting count, DeepeningNesting, raised alike by the
// quicker-mate analysis and the bounded deepening searches (the analysis counts itself in the same count as
// they do), with the plies of the outermost one (OutermostDeepeningPlies) as the 16-bit word beside it. There is
// no count of the quicker-mate analysis alone to read, so a board inside a deepening search keeps its data in
// memory too.
bool IsInsideQuickerMateAnalysis(const TChessboard& b)
{
    if (!b.PlyStack) return false;
    const auto& s = b.PlyStack->SearchState.Data;
    return s.DeepeningNesting != 0 && s.OutermostDeepeningPlies != 0;
}

// Loads the type on this thread; the pending-load claim of the key is ours.
TGlobalSubregister* LoadClaimedType(TGlobalRegister& reg, u64 key, const TChessboard& board, const TFieldList<64>& fixed,
                                    bool bIgnoreForceDisk, bool& loadLockHeld)
{
    TGlobalSubregister* sub;
    if (fixed.Count == 0) {
        sub = new TGlobalSubregister(key);
    } else {
        std::set<i8> fixedFields;
        for (int i = 0; i < fixed.Count; ++i) fixedFields.insert((i8)fixed.Fields[i]);
        sub = new TGlobalSubregister(key, board, fixedFields);
    }
    const bool keepAll = reg.m_nKeepAllCount.load() != 0;
    {
        TLoadedGuard refs(reg.m_csReferences);
        reg.m_mapReferences[sub] = TSubregisterUse{1, 0, keepAll};
    }
    GlobalRegisterLoadLock.Unlock();
    loadLockHeld = false;
    bool ok = false;
    try {
        ok = LoadSubregister(*sub, keepAll, bIgnoreForceDisk);
    } catch (...) {
        // The sub-register is nobody's once the error goes on: left in the maps it would stay allocated to the
        // end of the run (a leak) and be found as a type that is loading.
        DestroyUnreferenced(reg, sub);
        throw;
    }
    if (!ok) {
        DestroyUnreferenced(reg, sub);
        RecordUnavailable(reg, key);
        return nullptr;
    }
    sub->m_bLoaded = 1;
    TLoadedGuard loaded(reg.m_csLoaded);
    reg.m_mapLoaded[key] = sub;
    CountTypesChange();
    return sub;
}

TGlobalSubregister* GetOrLoad(const TChessboard& b, TGetKind kind)
{
    TGlobalRegister* reg = GlobalRegisterInstance;
    if (!reg) return nullptr;
    TFieldList<64> fixed, undefended;
    const u64 key =
        kind == TGetKind::ByMaterial || kind == TGetKind::ByMaterialForBoard ? GetMaterialKey(b) : GetPositionTypeKey(b, fixed, undefended);
    if (key == 0) return nullptr;
    TGlobalSubregister* result = nullptr;
    if (FindFiled(*reg, key, result)) return result;
    if (kind == TGetKind::Filtered && !PassesCutOffs(b)) return nullptr;
    for (;;) {
        if (FindFiled(*reg, key, result)) return result;
        if (!PassesMenTest(b, kind, key)) return nullptr;
        GlobalRegisterLoadLock.Lock();
        bool pending;
        {
            TPlatformLockGuard guard(PendingLoadLock);
            pending = PendingLoadMap.count(key) != 0;
        }
        if (pending) {
            GlobalRegisterLoadLock.Unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // A load that ended between the look above and the pending test has filed its result and left the
        // pending map. Without this second look the type would be claimed and loaded a second time, and the second
        // load's sub-register would replace the first one in the map: the first, still referenced by its callers,
        // would no longer be found by any unload and its memory would stay held until the program ends.
        if (FindFiled(*reg, key, result)) {
            GlobalRegisterLoadLock.Unlock();
            return result;
        }
        {
            TPlatformLockGuard guard(PendingLoadLock);
            PendingLoadMap[key] = 0;
        }
        bool loadLockHeld = true;
        try {
            const bool bIgnoreForceDisk = kind != TGetKind::ByMaterial && IsInsideQuickerMateAnalysis(b);
            result = LoadClaimedType(*reg, key, b, fixed, bIgnoreForceDisk, loadLockHeld);
        } catch (...) {
            if (loadLockHeld) GlobalRegisterLoadLock.Unlock();
            RecordUnavailable(*reg, key);
            result = nullptr;
        }
        ErasePending(key);
        return result;
    }
}

// Takes every sub-register for which `take` holds out of both maps (under their locks); the caller
// destroys them.
template <class TTake>
std::vector<TGlobalSubregister*> DetachSubregisters(TGlobalRegister& reg, TTake take)
{
    std::vector<TGlobalSubregister*> detached;
    TLoadedGuard loaded(reg.m_csLoaded);
    TLoadedGuard refs(reg.m_csReferences);
    for (auto it = reg.m_mapLoaded.begin(); it != reg.m_mapLoaded.end();) {
        if (take(it->second)) {
            if (it->second) detached.push_back(it->second);
            it = reg.m_mapLoaded.erase(it);
            CountTypesChange();
        } else {
            ++it;
        }
    }
    return detached;
}

// With eraseEntry false the sub-register's entry in m_mapReferences stays: a later load that gets the same
// address overwrites it with its own count, and no reference can be taken on a pointer that is no longer filed.
void WaitForReferencesAndDestroy(TGlobalRegister& reg, TGlobalSubregister* sub, bool eraseEntry = true)
{
    for (;;) {
        {
            TLoadedGuard refs(reg.m_csReferences);
            const auto it = reg.m_mapReferences.find(sub);
            if (it == reg.m_mapReferences.end() || it->second.m_nUseCount < 1) {
                if (eraseEntry && it != reg.m_mapReferences.end()) reg.m_mapReferences.erase(it);
                break;
            }
        }
        std::this_thread::yield();
    }
    delete sub;
}

} // namespace

u64 GlobalRegisterTypesVersion() { return TypesVersion.load(std::memory_order_acquire); }

TSubregisterReference::~TSubregisterReference()
{
    if (m_pRegister) m_pRegister->ReleaseBufferReference(this);
}

TGlobalRegister::TGlobalRegister() = default;

TGlobalRegister::~TGlobalRegister()
{
    ReleaseGlobalRegisterBuffers(*this, false);
    if (GlobalRegisterInstance == this) GlobalRegisterInstance = nullptr;
}

bool TGlobalRegister::AddSubregisterReference(TGlobalSubregister* sub)
{
    TLoadedGuard refs(m_csReferences);
    const auto it = m_mapReferences.find(sub);
    if (it == m_mapReferences.end()) return false;
    ++it->second.m_nUseCount;
    return true;
}

void TGlobalRegister::ReleaseSubregister(TGlobalSubregister* sub, bool)
{
    // Counted in every mode: a sub-register a thread still reads is never freed.
    TLoadedGuard refs(m_csReferences);
    const auto it = m_mapReferences.find(sub);
    // A count already at 0 stays there. Lowered to -1 by a reference given back twice, it would hide the next
    // reader's reference (its count 0 while it reads), and an unload or the memory quota would free the table
    // under that reader.
    if (it == m_mapReferences.end() || it->second.m_nUseCount < 1) return;
    --it->second.m_nUseCount;
    it->second.m_uLastUseTick = GetTickCountMs();
}

void TGlobalRegister::ReleaseBufferReference(TSubregisterReference* holder)
{
    if (!holder || !holder->m_pSubregister) return;
    ReleaseSubregister(holder->m_pSubregister, false);
    // The holder gives its reference back once: emptied, a second release (the holder's own end) gives back
    // nothing, where it would otherwise lower another holder's count and let a table in use be freed.
    holder->m_pSubregister = nullptr;
}

TGlobalSubregister* TGlobalRegister::FindLoadedSubregister(const TChessboard& board)
{
    TLoadedGuard loaded(m_csLoaded);
    const auto it = m_mapLoaded.find(GetMaterialKey(board));
    return it == m_mapLoaded.end() ? nullptr : it->second;
}

void TGlobalRegister::ListLoadedSubregisters(std::map<std::string, TSubregisterListEntry>& out)
{
    out.clear();
    TLoadedGuard loaded(m_csLoaded);
    TLoadedGuard refs(m_csReferences);
    for (const auto& [key, sub] : m_mapLoaded) {
        TSubregisterListEntry entry;
        entry.Subregister = sub;
        if (sub) {
            entry.Size = (i64)sub->GetMemorySize();
            const TSubregisterUse& use = m_mapReferences[sub];
            entry.UseCount = use.m_nUseCount;
            entry.LastUseTick = use.m_uLastUseTick;
        }
        out[sub ? sub->m_sPosType : MaterialKeyToPosType(key)] = entry;
    }
}

u64 TGlobalRegister::GetLoadedDataSize(u64 typeKey)
{
    u64 total = 0;
    for (const auto& [key, sub] : m_mapLoaded)
        if (sub) total += sub->GetMemorySize();
    for (const auto& [key, claim] : PendingLoadMap)
        if (key != typeKey) total += claim;
    return total;
}

void UnloadSubregister(TGlobalRegister& reg, TGlobalSubregister* sub, bool)
{
    if (!sub) return;
    bool bTaken = false;
    {
        TLoadedGuard loaded(reg.m_csLoaded);
        for (auto it = reg.m_mapLoaded.begin(); it != reg.m_mapLoaded.end(); ++it)
            if (it->second == sub) {
                reg.m_mapLoaded.erase(it);
                CountTypesChange();
                bTaken = true;
                break;
            }
    }
    // A caller that gave its reference back before the unload may find the sub-register already gone: another
    // thread's unload took it out of the map and destroys it. Destroying it here as well would free it twice.
    if (bTaken) WaitForReferencesAndDestroy(reg, sub);
}

void ReleaseGlobalRegisterBuffers(TGlobalRegister& reg, bool bOnlyUnused)
{
    const auto noLoadPending = [] {
        TPlatformLockGuard guard(PendingLoadLock);
        return PendingLoadMap.empty();
    };
    for (;;) {
        while (!noLoadPending()) std::this_thread::yield();
        GlobalRegisterLoadLock.Lock();
        if (noLoadPending()) break;
        GlobalRegisterLoadLock.Unlock();
    }
    std::vector<TGlobalSubregister*> detached;
    if (bOnlyUnused) {
        detached = DetachSubregisters(reg, [&](TGlobalSubregister* sub) {
            if (!sub) return false;
            const auto it = reg.m_mapReferences.find(sub);
            return it == reg.m_mapReferences.end() || (it->second.m_nUseCount == 0 && !it->second.m_bPinned);
        });
    } else {
        detached = DetachSubregisters(reg, [](TGlobalSubregister*) { return true; });
        // The entries left by earlier unloads of unused sub-registers go now. No load runs while the load lock
        // is held, so every other entry belongs to a detached sub-register and is erased when it is destroyed.
        const std::set<TGlobalSubregister*> kept(detached.begin(), detached.end());
        TLoadedGuard refs(reg.m_csReferences);
        std::erase_if(reg.m_mapReferences, [&](const auto& entry) { return kept.count(entry.first) == 0; });
    }
    GlobalRegisterLoadLock.Unlock();
    // Outside the locks: a holder may need them before it gives its reference back. The unused ones keep their
    // entries (use count 0) until the next full release.
    for (TGlobalSubregister* sub : detached) WaitForReferencesAndDestroy(reg, sub, !bOnlyUnused);
}

void CountGlobalRegisterUse(const std::string& posType, bool bIncrement)
{
    TGlobalRegister* reg = GlobalRegisterInstance;
    if (!reg) return;
    TPlatformLockGuard guard(GlobalRegisterUseLock);
    if (bIncrement) {
        ++reg->m_nKeepAllCount;
        ++reg->m_mapUseCount[posType];
    } else {
        // An unmatched decrement would take the 8-bit count from 0 round to 255: the register would keep
        // everything for the rest of the run, counting no reference and freeing nothing. The count stays at 0.
        if (reg->m_nKeepAllCount.load() > 0) --reg->m_nKeepAllCount;
        const auto it = reg->m_mapUseCount.try_emplace(posType, 0).first;
        if (--it->second == 0) reg->m_mapUseCount.erase(it);
    }
}

TGlobalSubregister* GetOrLoadSubregister(const TChessboard& board) { return GetOrLoad(board, TGetKind::Filtered); }
TGlobalSubregister* GetOrLoadSubregisterUnfiltered(const TChessboard& board) { return GetOrLoad(board, TGetKind::Unfiltered); }
TGlobalSubregister* GetOrLoadSubregisterByMaterial(const TChessboard& board) { return GetOrLoad(board, TGetKind::ByMaterial); }
TGlobalSubregister* GetOrLoadSubregisterByMaterialForBoard(const TChessboard& board)
{
    return GetOrLoad(board, TGetKind::ByMaterialForBoard);
}

TSubregisterReference* GlobalRegisterLookup(const TChessboard& board, TSubregisterReference* holder)
{
    holder->m_pSubregister = GetOrLoadSubregister(board);
    holder->m_pRegister = GlobalRegisterInstance;
    return holder;
}

void ReleaseGlobalSubregister(TGlobalSubregister* sub)
{
    if (sub && GlobalRegisterInstance) GlobalRegisterInstance->ReleaseSubregister(sub, false);
}

bool IsGlobalSubregisterInMemory(const TGlobalSubregister* sub)
{
    if (!sub || sub->IsOnDisk()) return false;
    const CRandomAccessPackedBufferBase* packed = sub->GetPackedBuffer();
    return !packed || !packed->IsOnDisk();
}

bool IsGlobalSubregisterUnpacked(const TGlobalSubregister* sub) { return sub && !sub->IsOnDisk() && !sub->IsPacked(); }

bool IsLoadedPlainSubregister(u64 materialKey)
{
    TGlobalRegister* reg = GlobalRegisterInstance;
    if (!reg || materialKey == 0) return false;
    TLoadedGuard loaded(reg->m_csLoaded);
    const auto it = reg->m_mapLoaded.find(materialKey);
    return it != reg->m_mapLoaded.end() && it->second && !it->second->IsOnDisk() && !it->second->IsPacked();
}

void UnloadSubregisterOfBoard(const TChessboard& board)
{
    TGlobalRegister* reg = GlobalRegisterInstance;
    const u64 key = GetPositionTypeKey(board);
    if (!reg || key == 0) return;
    TGlobalSubregister* sub = nullptr;
    {
        TLoadedGuard loaded(reg->m_csLoaded);
        const auto it = reg->m_mapLoaded.find(key);
        if (it == reg->m_mapLoaded.end()) return;
        sub = it->second;
        reg->m_mapLoaded.erase(it);
        CountTypesChange();
    }
    if (sub) WaitForReferencesAndDestroy(*reg, sub);
}

u8 FindRemovableLetterForRelatedPosType(const TGlobalSubregister& subregister, const std::string& name)
{
    std::string t;
    if (TGlobalRegister* reg = GlobalRegisterInstance) {
        TPlatformLockGuard guard(GlobalRegisterUseLock);
        if (reg->m_mapUseCount.size() == 1) t = reg->m_mapUseCount.begin()->first;
    }
    const std::string& n = subregister.m_sPosType;
    const auto count = [](const std::string& text, auto test) { return std::count_if(text.begin(), text.end(), test); };
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (t.size() != n.size() || count(t, isUpper) != count(n, isUpper)) return 255;
    for (size_t i = 0; i + 1 < n.size(); ++i)
        if (n[i] == n[i + 1]) return 255;
    const size_t u = (size_t)count(t, isUpper);
    const auto pawns = [&](const std::string& text, char pawn) { return count(text, [pawn](char c) { return c == pawn; }); };
    u8 result = 255;
    if (pawns(t, 'P') == pawns(n, 'P')) {
        if (t.compare(0, u, n, 0, u) != 0) return 255;
    } else if (pawns(t, 'P') == pawns(n, 'P') + 1) {
        result = (u8)GetIndexToRemoveToObtainOtherPosType(name, RemoveFromPosType(t, 'P'));
        if (result == 255) return 255;
    } else {
        return 255;
    }
    if (pawns(t, 'p') == pawns(n, 'p')) return t.compare(u, std::string::npos, n, u, std::string::npos) == 0 ? result : 255;
    if (pawns(t, 'p') == pawns(n, 'p') + 1 && result == 255)
        return (u8)GetIndexToRemoveToObtainOtherPosType(name, RemoveFromPosType(t, 'p'));
    return 255;
}
