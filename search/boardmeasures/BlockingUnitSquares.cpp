/*
 * Sorts the men on the board into those that stay put and, among them, the black pawns nobody
 * guards. One overload only reads the board and fills the caller's lists; the other runs it on
 * local lists and copies the result into the search state held by the ply stack, doing nothing
 * without one.
 */
#include "search/boardmeasures/BlockingUnitSquares.h"

#include <cstring>

#include "core/PlyStack.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/Attackers.h"

namespace {

// Every field below the pawn on its file, down to the 2nd rank, already holds a fixed man.
bool IsBlackPawnLockedBelow(const TFieldList<64>& fixed, int field)
{
    // A pawn on the 2nd rank has nothing to test and counts as locked; one on d4 (27) needs 19 and
    // 11 in the list.
    for (int below = field - 8; below >= 8; below -= 8)
        if (!fixed.Contains((u8)below)) return false;
    return true;
}

} // namespace

void CollectBlockingUnitSquares(const TChessboard& board, TFieldList<64>& fixed, TFieldList<64>& undefended)
{
    fixed.Clear();
    undefended.Clear();
    // Ascending order matters: the squares below a pawn must be decided before the pawn itself is
    // tested.
    for (int field = 0; field < 64; ++field) {
        const u8 code = board.Fields[field];
        if (code == EMPTY || code == BKING || code == WQUEEN) continue;
        if (code != BPAWN) {
            fixed.AddUnique((u8)field);
            continue;
        }
        if (!IsBlackPawnLockedBelow(fixed, field)) continue;
        fixed.AddUnique((u8)field);
        if (!IsFieldDefendedByBlackFigureOrPawnChain(board, SquareFile(field), SquareRank(field))) undefended.AddUnique((u8)field);
    }
}

void CollectBlockingUnitSquares(TChessboard& board)
{
    if (!board.PlyStack) return;
    TFieldList<64> fixed, undefended;
    CollectBlockingUnitSquares(board, fixed, undefended);
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    static_assert(sizeof d.BlockingUnitFields == sizeof fixed && sizeof d.UndefendedBlockingPawnFields == sizeof undefended);
    // Only the first Count bytes are copied, so older entries may remain behind them.
    std::memcpy(d.BlockingUnitFields.Fields, fixed.Fields, fixed.Count);
    d.BlockingUnitFields.Count = fixed.Count;
    std::memcpy(d.UndefendedBlockingPawnFields.Fields, undefended.Fields, undefended.Count);
    d.UndefendedBlockingPawnFields.Count = undefended.Count;
}
