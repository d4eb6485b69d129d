// The coverage rule of positions with more than five men besides the kings: on a file of its own, so that the
// readers of the global register (the fuzz programs among them) link it without the position tests.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/BlockadeTests.h"

TBigMaterialCoverage ClassifyBigMaterialCoverage(const TChessboard& board)
{
    const bool root = board.PliesLeft == board.RootPliesLeft;
    const bool captured = board.Parent && board.Parent->Fields[board.LastMove.To & 63] != EMPTY;
    const bool promoted = board.LastMove.PromotionType() != 0;
    if (!(board.Heur & SH_SINGLEQUEENMATE)) {
        if (!root && !captured && !promoted) return TBigMaterialCoverage::NoBlockade;
        if (!IsBlockadeWithoutWhiteQueen(board, 0) && !IsBlockadeWithoutWhiteQueen(board, 1)) return TBigMaterialCoverage::NoBlockade;
    }
    if (!root) {
        if (board.WhiteQueens == 0) return TBigMaterialCoverage::TypeLeft;
        const TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
        if (captured && d && d->BlockingUnitFields.Contains(board.LastMove.To) && !d->UndefendedBlockingPawnFields.Contains(board.LastMove.To))
            return TBigMaterialCoverage::TypeLeft;
    }
    return TBigMaterialCoverage::MayBeCovered;
}
