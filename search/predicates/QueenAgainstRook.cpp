// The white node of the queen-against-rook look-ahead.
#include "search/predicates/QueenAgainstRook.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/predicates/AttackAndReach.h"
#include "search/nodes/FullMoveLists.h"
#include "search/probes/PassProbes.h"
#include "search/predicates/QueenRookLookAheads.h"
#include "search/nodes/SolveStatePolling.h"
#include "search/probes/ProbeCopies.h"
#include "search/predicates/WhiteQueenField.h"

namespace {

int FirstFieldHolding(const TChessboard& b, u8 code)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == code) return sq;
    return -1;
}

bool WinsAtOnce(TChessboard& b)
{
    if (b.BlackQueens != 0 || b.BlackRooks > 1) return false;
    if (b.BlackRooks == 0) return true;
    const int rook = FirstFieldHolding(b, BROOK);
    if (rook < 0) return true;
    return CanWhiteSafelyMoveToField(b, SquareFile(rook), SquareRank(rook)) || b.HasWhiteMateInOne();
}

// After White took a rook: two queens, or a queen Black cannot take (next to the king only protected).
bool KeepsSafeQueen(const TChessboard& child)
{
    if (child.WhiteQueens >= 2) return true;
    const u8 queen = FindWhiteQueenField(child);
    if (queen == 255) return false;
    const int f = SquareFile(queen), r = SquareRank(queen);
    u8 attacker;
    if (child.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return false;
    return KingDistance(queen, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, f, r);
}

// `replyDepth`: the depth handed to the black node after a white move (the recording form passes its
// own depth, the plain form one less); depth 0 asks the immediate question as depth 1 does.
bool QueenNode(TChessboard& b, u16 depth, u16 replyDepth, TMove* winningMove)
{
    if (winningMove) *winningMove = TMove{};
    if (!b.PlyStack || !b.IsWhiteToMove() || b.WhiteQueens == 0) return false;
    if (b.Problem && IsThreadStopped(b)) return false;
    if (depth <= 1) return WinsAtOnce(b);
    // Two plies a White move: the line never outruns the plies the board has left.
    if (b.PliesLeft < 3) return false;
    TMove moves[MaxMovesPerPosition]{};
    u8 n = GenerateFullWhiteMoveList(b, moves);
    // Ranked lists hold the legal moves first.
    if (depth >= 4) n = KeyWhiteMovesByMateCheckAndRookCapture(b, moves, n);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        const bool takesRook = b.Fields[m.To] == BROOK;
        TChessboard& child = CopyIntoChildSlot(b);
        if (!child.MakeWhiteMove(&m)) continue;
        bool won = takesRook && KeepsSafeQueen(child);
        if (!won) {
            if (child.BlackKingChecker < 0 && !IsMateThreatAfterBlackPass(child)) continue;
            won = DoAllBlackRepliesLoseWithinDepth(child, replyDepth);
        }
        if (won) {
            if (winningMove) *winningMove = moves[i];
            return true;
        }
    }
    return false;
}

} // namespace

bool CanWhiteQueenBeatBlackRookWithin(TChessboard& board, u16 depth, TMove* winningMove)
{
    return QueenNode(board, depth, depth, winningMove);
}

bool CanWhiteQueenWinAgainstBlackRook(TChessboard& board, u16 depth) { return QueenNode(board, depth, (u16)(depth - 1), nullptr); }
