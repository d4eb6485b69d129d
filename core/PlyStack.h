// TPlyStack and TSearchState: the per-thread search context.
//
// Each search thread owns one ply stack: 600 board slots in which the positions along the current
// line are built (the child of a node with p plies left goes into slot p; siblings reuse it), a
// 13-slot second block for searches nested inside a search, and the thread's search state.
#pragma once
#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "core/Chessboard.h"
#include "core/SeaSnakeRecord.h"
#include "core/ZugzwangTriangleRecord.h"

class TAggregatedTemporaryChessboardRegister;

constexpr int PlyStackSlots = 600;
constexpr int SecondBlockSlots = 13;
constexpr u16 SecondBlockUnused = 65535;

class TSearchState;

// Every search field of a thread that is copied byte for byte when a search state is copied.
struct TSearchStateData {
    TChessboard* OwnerBoard;          // board that created or last cloned the stack
    TChessboard* RootBoard;           // root of the thread's search: reference for castling rights
    u16 SecondBlockLimit;             // 65535 = second block not in use
    u16 ContextNumber;                // thread's context number; 65535 (SS_ALL_THREADS) is no single thread's
    u8 ThreadCap;
    // Per-ply arrays, reset by TSearchState::ResetPlyArrays.
    u8 MoveIndex[PlyStackSlots];      // reset to 255
    u8 ReplyIndex[PlyStackSlots];     // reset to 255
    u8 MoveCount[PlyStackSlots];      // reset to 0
    TMove* MoveList[PlyStackSlots];   // reset to null
    void* JobVectors[3];              // reset to null
    // The job list of the solve driver whose first-move records the three vectors are (results, threads at
    // work, selection counters; one byte per first move): its lock guards them. Read only while the three
    // vectors are set.
    void* JobOwner;
    // On the ply stack of a worker started by another thread for moves of one of its nodes (a level
    // launcher's or a scheduler's worker): the plies of that node, the search state of the thread that
    // started it and that thread's key. 0 and null on every other ply stack (a solve's own threads
    // included). Set when the worker's stack is made and kept for its life: the progress display counts the
    // worker as the first thread of its chain that was not handed over.
    u16 HandOverLevel;
    const TSearchState* HandOverParent;
    u64 HandOverParentKey;
    u16 SchedulerKey;                 // non-zero on a scheduler worker's stack: it does not own the log file
    u8 SchedulerFirstMove;            // set on the stack of the worker of a scheduler node's first move
    FILE* MovesLogFile;
    i32 MovesLogContext;
    // The search state that opened MovesLogFile: only that state closes it. A handle taken over with a copy of
    // another state (a worker started in its launcher's or its node's file) keeps the other state here.
    const TSearchState* MovesLogOwner;

    // Fields of the move makers, mate tests and search (one fragment per topic).
#include "core/SearchStateRules.inc"
#include "core/SearchStateSearch.inc"
#include "core/SearchStateHeuristics.inc"
};

class TSearchState {
public:
    std::vector<u32> List;
    u8 Flag = 0;
    std::map<u16, u64> LevelEntries;  // guarded by Lock
    std::mutex Lock;
    std::vector<std::array<u8, 25>> Records;
    TSearchStateData Data;

    TSearchState() { Init(); }
    TSearchState(const TSearchState& source) { CopyConstruct(source); }
    TSearchState& operator=(const TSearchState& source) { Assign(source); return *this; }
    ~TSearchState() { Release(); }

    void Init();
    void CopyConstruct(const TSearchState& source);
    void Assign(const TSearchState& source);
    void Release();
    void ResetPlyArrays();
    // The entry of the nearest enclosing level (the smallest key above plies), 0 for none; under Lock.
    u64 FindByRootPly(u16 plies);
};


// Sets the search fields to their start values before a solve; with keep false also forgets
// the owner and root boards.
void ResetSearchState(TSearchState& state, bool keep);

class TPlyStack {
public:
    TChessboard* Snapshots;           // 600 slots, zero-filled
    TSearchState SearchState;
    TChessboard* SecondBlock;         // 13 slots
    // A cache that a search above the core keeps for this stack's thread: made by its owner on first use,
    // freed with the stack by the routine the owner leaves beside it (a clone starts without one).
    void* SearchMemo = nullptr;
    void (*FreeSearchMemo)(void*) = nullptr;
    // A second cache of the same kind, kept by the material look-ahead of the move preparation.
    void* LookAheadMemo = nullptr;
    void (*FreeLookAheadMemo)(void*) = nullptr;

    explicit TPlyStack(TChessboard* rootBoard);
    ~TPlyStack();
    TPlyStack(const TPlyStack&) = delete;
    TPlyStack& operator=(const TPlyStack&) = delete;

    // Slot in which a node with `pliesLeft` plies builds its child.
    TChessboard* ChildSlot(u16 pliesLeft)
    {
        const u16 limit = SearchState.Data.SecondBlockLimit;
        if (limit != SecondBlockUnused && pliesLeft <= limit) return &SecondBlock[limit];
        return &Snapshots[pliesLeft];
    }
};

// The key under which a ply stack's thread reports its progress and its end: the address of its per-ply
// boards. Every report uses this one key, so that the end of a thread removes the entry its progress made.
inline u64 PlyStackThreadKey(const TPlyStack* stack) { return stack ? (u64)(uintptr_t)stack->Snapshots : 0; }

TPlyStack* ClonePlyStack(const TPlyStack& source, TChessboard* newRoot);

// Copies `board` into the slot in which it builds its child, with Parent set to it, so that a move can be
// made on the copy; the board itself is not written unless it is that slot.
inline TChessboard& CopyIntoChildSlot(TChessboard& board)
{
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    if (&child != &board) child = board;
    child.Parent = &board;
    return child;
}


inline u16 AtomicLoadU16(const u16* p) { return __atomic_load_n(p, __ATOMIC_ACQUIRE); }
