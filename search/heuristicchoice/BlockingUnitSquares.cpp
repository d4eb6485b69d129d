#include "search/heuristicchoice/BlockingUnitSquares.h"

#include "search/probes/Attackers.h"

namespace {

// Every field below the pawn on its file, down to the 2nd rank, already holds a fixed man.
bool IsBlackPawnLockedBelow(const TFieldList<64>& fixed, int field)
{
    for (int below = field - 8; below >= 8; below -= 8)
        if (!fixed.Contains((u8)below)) return false;
    return true;
}

} // namespace

void CollectBlockingUnitSquares(const TChessboard& board, TFieldList<64>& fixed, TFieldList<64>& undefended)
{
    fixed.Clear();
    undefended.Clear();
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
