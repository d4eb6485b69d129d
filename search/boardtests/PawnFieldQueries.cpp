// Pawn questions about one square.
#include "search/boardtests/PawnFieldQueries.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "search/shortsearches/ProbeCopies.h"

// Answers questions about a pawn and one square from the board's Fields and its attack queries.
// Where a unit must be moved or lifted first, that happens on a copy, so the caller's board stays
// unchanged. Checks and pins are ruled out before attackers are weighed, and the stored checker
// squares, king squares and last move have to match Fields for the answers to hold.
bool TestFieldGuardedByWhitePawn(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (r < 2) return false;
    if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != square) return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7) continue;
        const int pawn = MakeSquare(pf, r - 1);
        if (board.Fields[pawn] == WPAWN && !IsPinnedForCapture(board, true, pawn, square)) return true;
    }
    // En passant: the black pawn beside a white pawn has just made its double step.
    const TMove& last = board.LastMove;
    // Here the square is where the black pawn now stands, not where the capture lands: after a
    // double step from 52 to 36, the test is 36 + 16 = 52.
    if (board.Parent && r == 4 && board.Fields[square] == BPAWN && last.To == square && last.From == square + 16)
        for (int df : {-1, 1}) {
            const int pf = f + df;
            if (pf < 0 || pf > 7) continue;
            const int pawn = MakeSquare(pf, r);
            // The capturing pawn lands behind the black pawn, so the pin is judged towards square
            // + 8 (44 for a pawn on 36).
            if (board.Fields[pawn] == WPAWN && !IsPinnedForCapture(board, true, pawn, square + 8)) return true;
        }
    return false;
}

bool TestBlackPawnNearPromotion(const TChessboard& board, int attacker, int target)
{
    if (board.BlackKingChecker >= 0) return true;
    for (int pawn = 8; pawn < 16; ++pawn) {
        if (pawn == target || board.Fields[pawn] != BPAWN) continue;
        const int front = pawn - 8;
        if (board.Fields[front] != EMPTY) continue;
        u8 list[17];
        const u8 n = board.ListWhiteFiguresAttackingField(SquareFile(front), SquareRank(front), list);
        // With a second guard of the front square the capture gives nothing away, so only a lone
        // guard that is the attacker itself matters.
        if (n != 1 || (list[0] & 63) != attacker) continue;
        TChessboard after = board;
        after.Fields[target] = after.Fields[attacker];
        after.Fields[attacker] = EMPTY;
        if (!after.IsFieldAttackedByWhiteByScan(SquareFile(front), SquareRank(front))) return false;
    }
    return true;
}

TPawnMoveGain EvaluateBlackPawnMoveGain(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    if (board.BlackKingChecker >= 0 && board.BlackKingChecker != to) return {false, 0};
    if (IsPinnedForCapture(board, false, from, to)) return {false, 0};
    // The pawn leaves its square, which opens lines through it. Left standing, a pawn taking
    // diagonally would also count as a defender of its own target.
    TChessboard lifted = board;
    lifted.Fields[from] = EMPTY;
    u8 w = 0;
    const bool taker = lifted.FindWhiteAttackerOfFieldExceptKing(toFile, toRank, &w);
    const bool king = KingDistance(lifted.WhiteKingFile, lifted.WhiteKingRank, toFile, toRank) == 1;
    if (!taker && (!king || lifted.IsFieldAttackedByBlack(toFile, toRank))) return {true, 8};
    if (!taker) return {false, 0};  // the white king alone takes on an undefended field
    u8 defenders[40];
    const u8 n = lifted.ListBlackFiguresAttackingFieldExceptKing(toFile, toRank, defenders);
    const int takerValue = FigureValue(lifted.Fields[w & 63]);
    if (!king) {
        // The white taker wins the new queen for nothing when no black unit, king included, can
        // retake.
        if (n == 0 && KingDistance(lifted.BlackKingFile, lifted.BlackKingRank, toFile, toRank) != 1) return {false, 0};
        return {true, (u8)(takerValue - 1)};
    }
    if (n == 0) return {false, 0};
    int cheapest = 99;
    for (int i = 0; i < n; ++i)
        if (defenders[i] < 64 && FigureValue(lifted.Fields[defenders[i]]) < cheapest) cheapest = FigureValue(lifted.Fields[defenders[i]]);
    if (cheapest == 99 || takerValue <= cheapest) return {false, 0};
    // Black loses the pawn and the cheapest defender for the taker: values 9 and 5 give 9 - 5 - 1
    // = 3. The test above keeps this from going below zero.
    return {true, (u8)(takerValue - cheapest - 1)};
}

void ListUndefendedBlackPawnsFacingWhitePawns(const TChessboard& board, TFieldList<23>& list)
{
    list.Count = 0;
    if (board.BlackPawns == 0 || board.WhitePawns == 0) return;
    // Starting at 8 keeps sq - 8 on the board; the look two squares down needs its own sq >= 16
    // test.
    for (int sq = 8; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        const bool facing = board.Fields[sq - 8] == WPAWN || (sq >= 16 && board.Fields[sq - 8] == EMPTY && board.Fields[sq - 16] == WPAWN);
        if (!facing) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (board.IsFieldAttackedByBlack(f, r)) continue;
        if (EvaluateBlackPawnCaptureOnFieldWithClass(board, (u8)f, (i8)r, nullptr) == 0) continue;
        list.AddUnique((u8)sq);
    }
}
