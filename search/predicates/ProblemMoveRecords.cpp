/*
 * Narrows the heuristics to the single-queen mate, runs the level search on up to four targets
 * until one succeeds, and merges the moves left in the shared search-state list into the caller's
 * key moves. That list is emptied first, so its earlier entries are gone whatever the result.
 */
#include "search/predicates/ProblemMoveRecords.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/heuristicchoice/HeuristicHooks.h"
#include "search/multithreading/SingleQueenLevelSearch.h"
#include "search/nodes/FoundKeyMoves.h"

bool RunSingleQueenMateLevelSearch(TChessboard& board, TKeyMoveList& found)
{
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
        // The targets are packed one per byte, lowest byte first, so i = 2 reads bits 16 to 23; in
        // mode 0 a byte of 255 ends the list.
        if (s.LevelTargetMode == 0 && ((s.LevelTargetFields >> (8 * i)) & 0xFF) == 255) break;
        s.LevelTargetIndex = (u8)i;
        board.HeurParams = ComputeHeurParams(board);
        if (LevelSearch(board, (u8)i) == 1) {
            mated = true;
            break;
        }
        if (s.LevelTargetMode == 1) break;
    }
    // A reported mate without a recorded move counts as failure too, since there would be nothing
    // to add.
    if (!mated || state.List.empty()) {
        board.Heur = oldHeur & ~(u32)SH_SINGLEQUEENMATE;
        board.HeurParams = ComputeHeurParams(board);
        return false;
    }
    for (const u32 word : state.List) {
        const TMove m{(u8)word, (u8)(word >> 8), (u8)(word >> 16), (u8)(word >> 24)};
        bool known = false;
        for (const TMove& k : found.Moves)
            known = known || (k.From == m.From && k.To == m.To && (k.Promotion & 31) == (m.Promotion & 31));
        if (!known) found.Moves.push_back(m);
    }
    return true;
}
