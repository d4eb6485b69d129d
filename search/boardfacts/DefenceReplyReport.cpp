#include "search/boardfacts/DefenceReplyReport.h"

#include "core/MoveText.h"
#include "platform/Sync.h"
#include "problems/ProblemContext.h"

// Only in the exact search: a reply that escapes under special heuristics may still be mated by the exact
// search; flagged off and reported, it would never be searched again and would stand as a refutation for good.
bool IsDefenceReportOpen(const TChessboard& node) { return node.Pass == 2 || node.Heur == 0; }

void ReportDefenceReply(const TChessboard& node, const TMove& reply)
{
    if (IsDefenceReportOpen(node)) ReportExactDefenceReply(node, reply);
}

void ReportExactDefenceReply(const TChessboard& node, const TMove& reply)
{
    if (!node.Problem) return;
    TProblemContext& problem = *node.Problem;
    char text[16] = {};
    Move2String(reply, text, node.Fields[reply.From], node.Fields[reply.To] != EMPTY);
    // From square in the lowest byte, then to square, promotion and sort key.
    const u32 value = (u32)reply.From | (u32)reply.To << 8 | (u32)reply.Promotion << 16 | (u32)reply.SortKey << 24;
    // The list and the callback are shared by every thread of the analysis: one report at a time, so
    // the list never reallocates under another writer and the callback sees whole reports in order.
    TPlatformLockGuard<TPlatformLock> guard(problem.DefenceMovesLock);
    problem.SetDefenceMoveFlag(reply, false);
    if (problem.DefenceCallback)
        problem.DefenceCallback(value, text, (u32)problem.GetProblemId(), problem.GetDescription().c_str());
}
