#include "search/predicates/ThreadNumbering.h"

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
    if (problem && problem->Threads > 1 && problem->StartBoard && problem->IsStartBoardMultithreaded())
        n.Limit = static_cast<const TMultithreadedRootBoard*>(problem->StartBoard)->ThreadsPerLevelLimit.load(std::memory_order_relaxed);
    n.Workers = n.Limit >= 2 && n.Limit < n.Cap ? n.Limit : n.Cap;
    return n;
}

u32 BaseOf(const TChessboard& b, const TNumbering& n)
{
    u32 a = n.Cap, before = 0;
    for (int i = 1; i < n.Moves; ++i) {
        before = a;
        a *= n.Workers + 1;
    }
    // Unsigned (modulo 2^32) arithmetic: deep levels overflow the numbering space, and callers use
    // only the low 16 bits.
    const u32 context = (u32)(i32)(b.PlyStack ? b.PlyStack->SearchState.Data.ContextNumber : 0);
    return (context - before) * n.Workers + a;
}

} // namespace

u32 GetChildThreadIndexBase(const TChessboard& board)
{
    return BaseOf(board, ReadNumbering(board));
}

bool IsChildThreadIndex(const TChessboard& board, i16 index)
{
    const TNumbering n = ReadNumbering(board);
    const int levels = board.Problem ? board.Problem->MultithreadingLevels : 0;
    if (n.Moves >= levels) return false;
    const u32 base = BaseOf(board, n);
    const i16 low = (i16)(u16)base;
    const i16 high = (i16)(u16)(base + n.Limit);
    return low <= index && index <= high;
}
