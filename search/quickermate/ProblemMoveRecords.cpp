/*
 * Matches the board against the problem's first-move records, gathers the moves they suggest, and
 * proves root mates with the single-queen level search. That search borrows the board's Heur and
 * the ply stack's search state: it narrows Heur to one bit, steps the target index, and reads
 * proved moves back from the state's list. Moves are compared by from, to and the low five
 * promotion bits.
 */
#include "search/quickermate/ProblemMoveRecords.h"

#include <cstring>
#include <set>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/quickermate/SingleQueenLevelSearch.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/quickermate/RecordedPositionMoves.h"

bool IsMoveListedForPreviousMove(const TChessboard& board)
{
    if (!board.Problem || !board.Parent || board.Problem->FirstMoveRecords.empty()) return false;
    const TChessboard& parent = *board.Parent;
    for (const auto& [key, record] : board.Problem->FirstMoveRecords) {
        // A key packs from, to and promotion from the high byte down: 0x0C1C00 is 12 to 28 without
        // promotion.
        const u8 from = (u8)(key >> 16), to = (u8)(key >> 8), promotion = (u8)(key & 31);
        if (from != parent.LastMove.From || to != parent.LastMove.To || promotion != (parent.LastMove.Promotion & 31)) continue;
        for (int i = 0; i < record.Count; ++i)
            if (record.Fields[i] == board.LastMove.From) return true;
    }
    return false;
}

u8 EvaluateProblemMoveRecords(TChessboard& board, TMove* out)
{
    if (board.PliesLeft < 14 || !board.Problem) return 0;
    // The set drops moves suggested by several records and sorts them; with From in the top byte,
    // ascending words give the from, to, promotion order.
    std::set<u32> moves;
    for (const auto& entry : board.Problem->FirstMoveRecords) {
        const TFirstMovePositionRecord& record = entry.second;
        FindWhiteMoveTowardRecordedPosition(board, record.Reference, record.Fields, record.Count, moves);
    }
    u8 count = 0;
    for (const u32 w : moves) {
        // The u8 count would wrap to 0 at a 256th move, so `out` needs room for up to 255.
        if (count == 255) break;
        out[count++] = TMove{(u8)(w >> 24), (u8)(w >> 16), (u8)(w >> 8), (u8)w};
    }
    return count;
}

namespace {

// With the problem's report switch the whole list goes to the solution-found callback, once per call.
void ReportFoundMoves(const TChessboard& board, const TKeyMoveList& found)
{
    TProblemContext* problem = board.Problem;
    if (!problem || !(problem->ReportFlags & 0x2)) return;
    // Set even when no callback is installed.
    if (problem->bFlagFoundKeyMoves) problem->bKeyMoveReported = 1;
    if (!problem->SolutionFoundCallback) return;
    for (const TMove& m : found.Moves) {
        char text[8];
        Move2String(m, text, board.Fields[m.From], board.Fields[m.To] != EMPTY);
        u32 word;
        std::memcpy(&word, &m, sizeof word);
        problem->SolutionFoundCallback(word, text, (u32)problem->GetProblemId(), problem->GetDescription().c_str());
    }
}

} // namespace

bool RunSingleQueenMateLevelSearch(TChessboard& board, TKeyMoveList& found)
{
    // These exits leave Heur and HeurParams untouched.
    if (!(board.Heur & SH_SINGLEQUEENMATE) || (board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) || !board.PlyStack) return false;
    TSearchState& state = board.PlyStack->SearchState;
    TSearchStateData& s = state.Data;
    const u32 oldHeur = board.Heur;
    board.Heur = SH_SINGLEQUEENMATE;
    board.HeurParams = ComputeHeurParams(board);
    // Only what this search proves may be reported.
    state.List.clear();
    bool mated = false;
    for (int i = 0; i < 4; ++i) {
        // Targets are read from the low byte up, and 255 ends them: 0xFFFF1C0C tries 12, then 28,
        // and stops at index 2.
        if (s.LevelTargetMode == 0 && ((s.LevelTargetFields >> (8 * i)) & 0xFF) == 255) break;
        s.LevelTargetIndex = (u8)i;
        board.HeurParams = ComputeHeurParams(board);
        if (LevelSearch(board, (u8)i) == 1) {
            mated = true;
            break;
        }
        // Without a target one pass is enough.
        if (s.LevelTargetMode == 1) break;
    }
    // A level search that proved the root mate without naming a move (a mate in one, or the register's
    // answer) is a success as well: the list of found moves stays as it is, and the drivers see no new key.
    if (!mated) {
        board.Heur = oldHeur & ~(u32)SH_SINGLEQUEENMATE;
        board.HeurParams = ComputeHeurParams(board);
        return false;
    }
    for (const u32 word : state.List) {
        const TMove m{(u8)word, (u8)(word >> 8), (u8)(word >> 16), (u8)(word >> 24)};
        bool known = false;
        // `found` grows inside the outer loop, so repeats within the state's list are dropped too.
        for (const TMove& k : found.Moves)
            known = known || (k.From == m.From && k.To == m.To && (k.Promotion & 31) == (m.Promotion & 31));
        if (!known) found.Moves.push_back(m);
    }
    ReportFoundMoves(board, found);
    return true;
}
