// Forcing White continuations and safe-move tests.
#include "search/probes/ForcingContinuations.h"

#include "problems/ProblemContext.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/shortsearches/BlackFigureSafeMoves.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/probes/SafeWhiteCheckList.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

// A single check's figure must be safe: guarded when it stands next to the black king, and out of
// reach of the other black figures. A double check needs no test.
bool IsCheckingFigureSafe(const TChessboard& child)
{
    const int checker = child.BlackKingChecker;
    if (checker == DoubleCheck) return true;
    if (checker < 0) return false;
    const int f = SquareFile(checker), r = SquareRank(checker);
    if (KingDistance(child.BlackKingFile, child.BlackKingRank, f, r) <= 1 && !IsFieldAttackedByWhite(child, f, r)) return false;
    u8 taker = 0;
    return !child.FindBlackAttackerOfFieldExceptKing(f, r, &taker);
}

// Every legal reply keeps White's safe-check mate within depth - 1; mate counts, stalemate not.
bool DoAllRepliesLoseToSafeChecks(TChessboard& child, u16 depth)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(child, replies);
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove move = replies[i];
        const i8 made = grandchild.MakeBlackMove(&move, false);
        if (made == 0) continue;
        // A return to an earlier position of the line within the stipulation, the search root's too: this
        // probe only judges White's candidate, it refutes no first move.
        if (made < 0 || (grandchild.Problem && RepeatsEarlierPosition(grandchild, grandchild.Problem->StipulationPlies))) return false;
        ++legal;
        if (!CanWhiteMateWithSafeChecksWithinDepth(grandchild, (u16)(depth - 1))) return false;
    }
    return legal > 0 || child.BlackKingChecker >= 0;
}

} // namespace

bool HasForcingWhiteContinuation(TChessboard& board, u8 excluded)
{
    if (!board.PlyStack || !board.IsWhiteToMove() || board.PliesLeft <= 1) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = board.GenerateWhiteMovesWithCastling(moves);
    const i8 excludedField = excluded < 64 ? (i8)excluded : (i8)-1;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (!IsCheckingFigureSafe(child)) continue;
        TMove defence{};
        const u8 code = FindOnlyBlackDefenceExceptToField(child, defence, excludedField);
        if (code == OD_MATED) return true;
        if (code != OD_ONE) continue;
        TChessboard& grandchild = CopyIntoChildSlot(child);
        if (grandchild.MakeBlackMove(&defence, false) < 1) continue;
        // A return to an earlier position of the line within the stipulation, the search root's too: this
        // probe only sets an evaluation flag, it refutes no first move.
        if (grandchild.Problem && RepeatsEarlierPosition(grandchild, grandchild.Problem->StipulationPlies)) continue;
        if (HasForcingWhiteContinuation(grandchild, excluded)) return true;
    }
    return false;
}

bool CanWhiteMateWithSafeChecksWithinDepth(TChessboard& board, u16 depth)
{
    if (depth == 0 || !board.PlyStack || !board.IsWhiteToMove()) return false;
    if (depth < 3 && board.HasWhiteMateInOne()) return true;
    if (depth == 1) return HasWhiteSafeCheck(board, 255, 0) != 0;
    // Two White moves need three plies; a move on a board without plies would count them below zero. A safe
    // check that mates at once needs one ply and no reply.
    if (board.PliesLeft < 3) return board.PliesLeft >= 1 && board.HasWhiteMateInOne();
    TMove checks[MaxMovesPerPosition];
    const u8 count = ListSafeWhiteChecks(board, 255, checks);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = checks[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (DoAllRepliesLoseToSafeChecks(child, depth)) return true;
    }
    return false;
}

bool TestSafeCheckCoveringField(TChessboard& board, i8 field, const TMove& move)
{
    if (!board.PlyStack || !board.IsWhiteToMove() || field < 0 || field >= 64) return false;
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = move;
    if (!child.MakeWhiteMove(&m)) return false;
    if (!IsFieldAttackedByWhite(child, SquareFile(field), SquareRank(field))) return false;
    const int tf = SquareFile(move.To), tr = SquareRank(move.To);
    if (child.IsFieldAttackedByBlackExceptKing(tf, tr)) return false;
    if (KingDistance(child.BlackKingFile, child.BlackKingRank, tf, tr) <= 1 && !IsFieldAttackedByWhite(child, tf, tr)) return false;
    // Kept only when Black has no answer at all; a refused evasion is no answer.
    TMove evasions[MaxMovesPerPosition];
    const u8 count = child.GenerateBlackCheckEvasions(evasions);
    for (int i = 0; i < count; ++i) {
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove e = evasions[i];
        if (grandchild.MakeBlackMove(&e, false) != 0) return false;
    }
    return true;
}

i8 CanBlackFigureOnFieldMoveSafely(TChessboard& board, u8 square)
{
    if (!board.PlyStack || square >= 64) return 0;
    if (!board.IsWhiteToMove()) return HasSafeMoveOfBlackFigure(board, square, 0) ? 1 : 0;
    // White to move with no ply left makes no move: its child would stand below the last ply.
    if (board.PliesLeft == 0) return 0;
    if (board.WhiteKingChecker < 0) {
        // The pass needs two plies: with one its child would have none left for Black's reply.
        if (board.PliesLeft < 2) return 0;
        return HasSafeMoveOfBlackFigure(MakeWhitePassChild(board), square, 0) ? 1 : 0;
    }
    // In check: White checkmated gives 1, also at the last ply.
    TMove evasions[MaxMovesPerPosition];
    const u8 count = board.GenerateWhiteCheckEvasions(evasions);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove e = evasions[i];
        if (!child.MakeWhiteMove(&e)) continue;
        if (evasions[i].To == square) return 0;
        if (!HasSafeMoveOfBlackFigure(child, square, 0)) return 0;
    }
    return 1;
}
