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
    // An entry whose counts contradict each other (a mate in m plies, yet no mate within m or more) answers
    // nothing here either, and the search runs, though its mate count would read as "mate within the limit":
    // one of the two counts is wrong and which is not known. Taking the mate would let a mate the register
    // may hold wrongly count as found, and callers of these short searches take a true answer as a mate
    // White has.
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
