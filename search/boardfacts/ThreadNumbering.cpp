#include "search/boardfacts/ThreadNumbering.h"

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"

namespace {

struct TNumbering {
    int Moves;   // full moves since the search root
    u32 Cap;     // threads per level of this context
    u32 Limit;   // the start board's limit, 0 when absent
    u32 Workers; // threads one node starts
};

TNumbering ReadNumbering(const TChessboard& b)
{
    TNumbering n{};
    n.Moves = (b.RootPliesLeft - b.PliesLeft) / 2;
    n.Cap = b.PlyStack ? b.PlyStack->SearchState.Data.ThreadCap : 1;
    const TProblemContext* problem = b.Problem;
    // The limit applies while the problem solves with more than one thread. It lives only on a start board
    // made as the multithreaded root board (more than one core when the problem was created); a plain start
    // board (one core then, or a problem copied from another) has no such field, and the cast would read past
    // its record: it counts as no limit.
    if (problem && problem->Threads > 1 && problem->StartBoard && problem->IsStartBoardMultithreaded())
        n.Limit = static_cast<const TMultithreadedRootBoard*>(problem->StartBoard)->ThreadsPerLevelLimit.load(std::memory_order_relaxed);
    n.Workers = n.Limit >= 2 && n.Limit < n.Cap ? n.Limit : n.Cap;
    return n;
}

// Context numbers are unsigned 16-bit, and 65535 addresses every thread: every number a node hands out
// stays within 1..HighestContextNumber. A worker numbered 65535 would take a stop or skip aimed at every
// thread for its own, and one aimed at it alone would reach every thread.
constexpr u64 HighestContextNumber = 65534;

// The first number of the node's block, 0 when the block would leave the numbering space or the node's
// own number does not belong to the numbers of its level (a thread that reached the level without a split
// above): such a node starts no workers, so two threads never share a number.
u32 BaseOf(const TChessboard& b, const TNumbering& n)
{
    if (n.Cap == 0 || n.Workers == 0) return 0;
    u64 a = n.Cap, before = 0;
    for (int i = 1; i < n.Moves; ++i) {
        before = a;
        a *= (u64)n.Workers + 1;
        if (a > HighestContextNumber) return 0;
    }
    const u64 context = b.PlyStack ? b.PlyStack->SearchState.Data.ContextNumber : 0;
    if (context < before) return 0;
    const u64 base = (context - before) * n.Workers + a;
    if (base + n.Workers - 1 > HighestContextNumber) return 0;
    return (u32)base;
}

} // namespace

u32 GetChildThreadIndexBase(const TChessboard& board)
{
    return BaseOf(board, ReadNumbering(board));
}

u32 GetChildThreadCountLimit(const TChessboard& board)
{
    return ReadNumbering(board).Workers;
}

bool IsChildThreadIndex(const TChessboard& board, u16 index)
{
    const TNumbering n = ReadNumbering(board);
    const int levels = board.Problem ? board.Problem->MultithreadingLevels : 0;
    if (n.Moves >= levels) return false;
    const u32 base = BaseOf(board, n);
    if (base == 0) return false;
    // Exactly the numbers of the workers this node starts, base to base + workers - 1. A range reaching to
    // base + the start board's limit would be wrong both ways: with a limit of 2 or more (workers = the limit
    // at most) it takes in base + workers, the first worker of the sibling node with the next context number,
    // so this node would take a skip or stop asked for that thread's move as its own and withdraw it while it
    // is still pending there; without a limit it would take only the first of its own workers, and a skip
    // asked for another of them would outlive the node that started it.
    return (u32)index >= base && (u32)index < base + n.Workers;
}
