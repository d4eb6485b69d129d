// The register use of the short mate searches of the position test.
#include "search/shortsearches/ShortMateRegister.h"

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard& b) { return TemporaryRegisterOf(b); }

} // namespace

int ProbeShortMateRegister(const TChessboard& board, u16 limit, bool mateOnly)
{
    TAggregatedTemporaryChessboardRegister* reg = RegisterOf(board);
    if (!reg || !board.PlyStack || !IsProblemLongEnoughForRegister(board)) return -1;
    if (board.PliesLeft < 3) {
        const TSearchStateData& s = board.PlyStack->SearchState.Data;
        if (s.DeepeningNesting == 0 || s.AdditionalMovesAllowance <= 0) return -1;
    }
    if (!CanUseTemporaryRegister(board)) return -1;
    const int answer = LookUpRegisterAnswer(*reg, board, limit);
    return mateOnly && answer == 0 ? -1 : answer;
}

void StoreShortMateResult(const TChessboard& board, u16 depth, bool isMate, bool exact)
{
    TAggregatedTemporaryChessboardRegister* reg = RegisterOf(board);
    if (!reg || !board.PlyStack || board.PliesLeft < 3 || !IsRegisterApplicable(board)) return;
    if (reg->Capacity.load(std::memory_order_relaxed) == 0) return;
    if (IsThreadCalledBack(board) || LoadCancelCount(board.PlyStack->SearchState.Data) != 0) return;
    if (board.Heur != 0 || !exact) {
        reg->AddWithFlag(depth, board, board.Heur, board.HeurParams, isMate ? 0 : 1);
        return;
    }
    if (reg->MakeRoomForEntry()) reg->InsertEntry(depth, board, isMate);
}
