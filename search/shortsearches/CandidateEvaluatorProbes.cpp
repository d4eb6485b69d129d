#include "search/shortsearches/CandidateEvaluatorProbes.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

// The plies of the question "mate in two": the depth its register entries are written at.
constexpr u16 MateInTwoPlies = 3;
// Problems of at most this many plies keep these probes out of the register.
constexpr u16 MaxUnrecordedRootPlies = 9;

// Every legal Black reply to the child is answered by a mate in one; without a legal reply only a check
// is a mate (else stalemate).
bool IsMateInTwoAfterWhiteMove(TChessboard& child)
{
    bool stalemate;
    return AreAllRepliesAnswered(child, [](TChessboard& reply) { return reply.HasWhiteMateInOne(); }, stalemate);
}

// Plain play under a special heuristic may have refused moves of either side, so only a board without
// any heuristic speaks for the position; the thread must not have been called back meanwhile.
bool MayRecordMateInTwo(const TChessboard& board)
{
    if (!board.Problem || !TemporaryRegisterOf(board) || !board.PlyStack) return false;
    if (board.RootPliesLeft <= MaxUnrecordedRootPlies || board.PliesLeft < MateInTwoPlies) return false;
    if (board.Heur != 0 || board.PlyStack->SearchState.Data.RegisterStoreVeto) return false;
    if (IsThreadCalledBack(board)) return false;
    return CanUseTemporaryRegister(board);
}

void RecordMateInTwo(const TChessboard& board, bool isMate)
{
    if (!MayRecordMateInTwo(board)) return;
    TAggregatedTemporaryChessboardRegister& reg = *TemporaryRegisterOf(board);
    if (reg.MakeRoomForEntry()) reg.InsertEntry(MateInTwoPlies, board, isMate);
}

} // namespace

u8 HasRookPairConfiguration(const TChessboard& board)
{
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    const auto counts = [&](int sq) -> bool {
        const int f = SquareFile(sq), r = SquareRank(sq), df = AbsInt(f - kf), dr = AbsInt(r - kr);
        if (df < 2) {
            // Up or down the rook's file to the rank next to the king, on the rook's side.
            const int target = kr + Sign(r - kr);
            return dr < 3 || IsLineBetweenEmpty(board.Fields, f, r, f, target);
        }
        if (dr < 2) {
            const int target = kf + Sign(f - kf);
            return df <= 2 || IsLineBetweenEmpty(board.Fields, f, r, target, r);
        }
        return false;
    };
    u8 count = 0;
    if (board.FigureFieldsValid) {
        // The tracked fields name the white rooks (at most two while the tracking holds).
        for (int i = 0; i < std::min<int>(board.WhiteRooks, 2); ++i) {
            const int sq = board.WhiteRookFields[i];
            if (sq >= 0 && sq < 64) count += counts(sq);
        }
        return count;
    }
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == WROOK) count += counts(sq);
    return count;
}

bool FindAndRecordWhiteMateInTwo(TChessboard& board)
{
    if (!board.PlyStack) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    for (int i = 0; i < n; ++i) {
        child = board;
        child.Parent = &board;
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (!IsMateInTwoAfterWhiteMove(child)) continue;
        RecordMateInTwo(board, true);
        board.PlyStack->SearchState.Data.MateInOneMove = TMove{moves[i].From, moves[i].To, moves[i].Promotion, 0};
        return true;
    }
    RecordMateInTwo(board, false);
    return false;
}
