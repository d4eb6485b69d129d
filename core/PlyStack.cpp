#include "core/PlyStack.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>


void TSearchState::Init()
{
    List.clear();
    Flag = 0;
    LevelEntries.clear();
    Records.clear();
    std::memset(static_cast<void*>(&Data), 0, sizeof Data);
    Data.SecondBlockLimit = SecondBlockUnused;
    Data.ThreadCap = 1;
    Data.ZugzwangTriangles = TZugzwangTriangleRecord{};
    ResetSearchState(*this, false);
    // Nothing clears it afterwards, so every drop of the unblock list by a relaxation is marked.
    Data.bMarkDLFUDrop = 1;
}

void TSearchState::CopyConstruct(const TSearchState& source)
{
    Init();
    Assign(source);
}

void TSearchState::Assign(const TSearchState& source)
{
    if (this == &source) return;
    Flag = source.Flag;
    List = source.List;
    {
        std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(source.Lock));
        LevelEntries = source.LevelEntries;
    }
    Records = source.Records;
    // The stop level and abandon counter are written by other threads (launchers, schedulers) while a
    // thread clones its own stack: they are read atomically, everything around them byte for byte.
    constexpr size_t atomicsBegin = offsetof(TSearchStateData, StopLevel);
    constexpr size_t atomicsEnd = offsetof(TSearchStateData, OwnStop);
    static_assert(offsetof(TSearchStateData, CancelCount) > atomicsBegin && offsetof(TSearchStateData, CancelCount) < atomicsEnd);
    auto* target = reinterpret_cast<unsigned char*>(&Data);
    const auto* from = reinterpret_cast<const unsigned char*>(&source.Data);
    std::memcpy(target, from, atomicsBegin);
    Data.StopLevel.store(source.Data.StopLevel.load(std::memory_order_acquire), std::memory_order_relaxed);
    Data.CancelCount.store(source.Data.CancelCount.load(std::memory_order_acquire), std::memory_order_relaxed);
    std::memcpy(target + atomicsEnd, from + atomicsEnd, sizeof Data - atomicsEnd);
}

void TSearchState::Release()
{
    // Only a file this state opened itself is closed. A handle copied from another ply stack belongs to that
    // stack: closed here, it would be a file that the other thread still writes to (a write to a closed
    // handle). A file a scheduler worker opened for itself is its own, and is closed here: left open, its last
    // lines were never written out and the handle was lost.
    if (Data.MovesLogFile && Data.MovesLogOwner == this) std::fclose(Data.MovesLogFile);
    Data.MovesLogFile = nullptr;
    Records.clear();
    LevelEntries.clear();
    List.clear();
}

void TSearchState::ResetPlyArrays()
{
    std::memset(Data.MoveIndex, 255, sizeof Data.MoveIndex);
    std::memset(Data.ReplyIndex, 255, sizeof Data.ReplyIndex);
    std::memset(Data.MoveCount, 0, sizeof Data.MoveCount);
    for (auto& p : Data.MoveList) p = nullptr;
    for (auto& p : Data.JobVectors) p = nullptr;
    // JobOwner is left: it is read only together with the three vectors nulled here.
}

u64 TSearchState::FindByRootPly(u16 plies)
{
    // The caller holds Lock: a node registers its scheduler in the same critical section.
    const auto it = LevelEntries.upper_bound(plies);
    return it == LevelEntries.end() ? 0 : it->second;
}

TPlyStack::TPlyStack(TChessboard* rootBoard)
{
    Snapshots = new (std::nothrow) TChessboard[PlyStackSlots];
    SecondBlock = new (std::nothrow) TChessboard[SecondBlockSlots];
    if (!Snapshots || !SecondBlock) {
        delete[] Snapshots;
        delete[] SecondBlock;
        throw std::runtime_error("Cannot allocate memory");
    }
    std::memset(static_cast<void*>(Snapshots), 0, sizeof(TChessboard) * PlyStackSlots);
    SearchState.Data.OwnerBoard = rootBoard;
    SearchState.Data.RootBoard = rootBoard;
}

TPlyStack::~TPlyStack()
{
    if (FreeSearchMemo) FreeSearchMemo(SearchMemo);
    if (FreeLookAheadMemo) FreeLookAheadMemo(LookAheadMemo);
    delete[] Snapshots;
    delete[] SecondBlock;
}

TPlyStack* ClonePlyStack(const TPlyStack& source, TChessboard* newRoot)
{
    auto* stack = new TPlyStack(newRoot);
    std::memcpy(static_cast<void*>(stack->Snapshots), source.Snapshots, sizeof(TChessboard) * PlyStackSlots);
    for (int i = 0; i < PlyStackSlots; ++i) stack->Snapshots[i].PlyStack = stack;
    stack->SearchState.Assign(source.SearchState);
    stack->SearchState.Data.OwnerBoard = newRoot;
    stack->SearchState.Data.RootBoard = newRoot;
    return stack;
}

void TChessboard::CopyWithPlyStack(const TChessboard& source)
{
    *this = source;
    PlyStack = source.PlyStack ? ClonePlyStack(*source.PlyStack, this) : nullptr;
}

void TChessboard::ReleasePlyStack()
{
    if (!PlyStack) return;
    delete PlyStack;
    PlyStack = nullptr;
}
