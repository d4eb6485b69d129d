// A memory of searches that ran to their end without proving a mate, for the searches whose
// "no mate" decides nothing (a probe of the reply filter that only fills the register). Such a search on an
// equal board (squares, plies, heuristics, pass, flags and the caller's own words) is not run again while the
// solve and its register are the same and the register has dropped nothing since the last look: all it could
// leave behind is in the register already.
// Skipping one never invents or loses a proof of the node: at worst a register entry is missing.
#pragma once
#include <algorithm>
#include <vector>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"

class TBarrenSearchMemo {
public:
    // The board's part of a key; `words` are the caller's own inputs of the search.
    static u64 Key(const TChessboard& b, u64 word1, u64 word2)
    {
        const TSearchStateData& s = b.PlyStack->SearchState.Data;
        u64 h = 0xcbf29ce484222325ull;
        const auto mix = [&h](u64 v) {
            h ^= v;
            h *= 0x100000001b3ull;
            h ^= h >> 29;
        };
        for (int i = 0; i < 64; i += 8) {
            u64 w = 0;
            for (int j = 0; j < 8; ++j) w |= (u64)b.Fields[i + j] << (8 * j);
            mix(w);
        }
        u64 unblock = 0;
        for (int j = 0; j < 8; ++j) unblock |= (u64)b.DontLetFigureUnblock[j] << (8 * j);
        mix(unblock);
        const TMove& last = b.LastMove;
        mix((u64)last.From | (u64)last.To << 8 | (u64)last.Promotion << 16 | (u64)last.SortKey << 24 | (u64)b.Pass << 32 |
            (u64)b.ModeFlags << 40 | (u64)b.FigureFieldsValid << 48);
        mix((u64)b.PliesLeft | (u64)b.RootPliesLeft << 16 | (u64)b.NodeFlags << 32 | (u64)b.PositionFlags << 48);
        mix((u64)b.Heur | (u64)b.HeurParams << 32);
        mix((u64)s.FFMThreatLevel | (u64)s.PreliminaryPass << 8 | (u64)s.CustomThreatLevel << 16 | (u64)s.VerifyHeuristics << 24 |
            (u64)s.KeepKingOnTheEdgeStrict << 32 | (u64)(b.Problem && b.Problem->DefenceAnalysisActive) << 40);
        mix(word1);
        mix(word2);
        return h | 1;  // 0 marks an empty slot
    }

    // Empties the table when the solve, the register or the register's contents went back.
    void Refresh(const TChessboard& board)
    {
        const TProblemContext* problem = board.Problem;
        const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board);
        const u64 tick = problem ? problem->SolveStartTick : 0;
        const u32 count = reg ? reg->GetElementsCount() : 0;
        if (problem != Problem || tick != Tick || reg != Register || count < Count) {
            if (Filled) std::fill(Slots.begin(), Slots.end(), 0);
            Filled = false;
            Problem = problem;
            Tick = tick;
            Register = reg;
        }
        Count = count;
    }
    bool Knows(u64 key) const { return !Slots.empty() && Slots[key & Mask] == key; }
    void Remember(u64 key)
    {
        if (Slots.empty()) Slots.assign(Size, 0);
        Slots[key & Mask] = key;
        Filled = true;
    }

private:
    static constexpr u32 Size = 1u << 15;
    static constexpr u64 Mask = Size - 1;
    std::vector<u64> Slots;
    bool Filled = false;
    const TProblemContext* Problem = nullptr;
    u64 Tick = 0;
    const TAggregatedTemporaryChessboardRegister* Register = nullptr;
    u32 Count = 0;
};

// The memory of a ply stack (and so of the one thread searching on it): the kept-reply probes. It lives with
// the stack, not in thread-local storage, so that a thread's end runs no destructor of its own.
enum class TBarrenMemorySlot { MateProbes = 0 };

inline TBarrenSearchMemo& BarrenSearchMemoOf(TPlyStack& stack, TBarrenMemorySlot slot)
{
    static_assert(TPlyStack::SearchMemorySlots >= 1);
    TPlyStack::TSearchMemory& memory = stack.SearchMemories[(int)slot];
    if (!memory.Object) {
        memory.Object = new TBarrenSearchMemo();
        memory.Release = [](void* object) { delete static_cast<TBarrenSearchMemo*>(object); };
    }
    return *static_cast<TBarrenSearchMemo*>(memory.Object);
}
