// Pawn questions about one square.
#include "search/probes/PawnFieldQueries.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/predicates/AttackAndReach.h"
#include "search/probes/ProbeCopies.h"

// True when a white pawn can take on the square without breaking a pin, en passant included.
bool TestFieldGuardedByWhitePawn(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (r < 2) return false;
    // While White is in check, only taking the checking figure itself counts.
    if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != square) return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7) continue;
        const int pawn = MakeSquare(pf, r - 1);
        if (board.Fields[pawn] == WPAWN && !IsPinnedForCapture(board, true, pawn, square)) return true;
    }
    // En passant: the black pawn beside a white pawn has just made its double step.
    const TMove& last = board.LastMove;
    // Example: after e7-e5 the square is 36 and the move came from 52. A white pawn on d5 (35)
    // would land on 44, so the pin is tested against square + 8, not the square itself.
    if (r == 4 && board.Fields[square] == BPAWN && last.To == square && last.From == square + 16)
        for (int df : {-1, 1}) {
            const int pf = f + df;
            if (pf < 0 || pf > 7) continue;
            const int pawn = MakeSquare(pf, r);
            if (board.Fields[pawn] == WPAWN && !IsPinnedForCapture(board, true, pawn, square + 8)) return true;
        }
    return false;
}

// Looks for a black pawn on a neighbouring file that can step to the rank above the square, from
// where it attacks it.
bool CanBlackPawnAdvanceToAttackField(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    // From rank index 5 up, the pawn would have to start on the last rank or beyond.
    if (r >= 5) return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7) continue;
        const int front = MakeSquare(pf, r + 1);
        if (board.Fields[front] != EMPTY) continue;
        if (board.Fields[MakeSquare(pf, r + 2)] == BPAWN) {
            // Double step, possible only for r == 3: to attack d4 (27) a pawn goes from c7 (50)
            // over an empty c6 (42) to c5 (34).
            if (!IsPinnedForCapture(board, false, MakeSquare(pf, r + 2), front)) return true;
        } else if (r == 3 && board.Fields[MakeSquare(pf, r + 2)] == EMPTY && board.Fields[MakeSquare(pf, 6)] == BPAWN) {
            if (!IsPinnedForCapture(board, false, MakeSquare(pf, 6), front)) return true;
        }
    }
    return false;
}

// False when moving `attacker` to `target` gives up the only white guard of a square where a black
// pawn could promote; true otherwise, also when Black is in check.
bool TestBlackPawnNearPromotion(const TChessboard& board, int attacker, int target)
{
    if (board.BlackKingChecker >= 0) return true;
    for (int pawn = 8; pawn < 16; ++pawn) {
        // A pawn standing on `target` is captured by the move and no longer threatens.
        if (pawn == target || board.Fields[pawn] != BPAWN) continue;
        const int front = pawn - 8;
        if (board.Fields[front] != EMPTY) continue;
        u8 list[17];
        const u8 n = board.ListWhiteFiguresAttackingField(SquareFile(front), SquareRank(front), list);
        if (n != 1 || (list[0] & 63) != attacker) continue;
        TChessboard after = board;
        after.Fields[target] = after.Fields[attacker];
        after.Fields[attacker] = EMPTY;
        // Only the squares of the copy were changed, so the attack is found by scan. The figure
        // may still guard the promotion square from its new place.
        if (!after.IsFieldAttackedByWhiteByScan(SquareFile(front), SquareRank(front))) return false;
    }
    return true;
}

// Values the move as if a black queen appeared on the target square, whatever its rank.
TPawnMoveGain EvaluateBlackPawnMoveGain(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    if (board.BlackKingChecker >= 0 || IsPinnedForCapture(board, false, from, to)) return {false, 0};
    TChessboard after = board;
    after.Fields[to] = BQUEEN;
    after.Fields[from] = EMPTY;
    // The squares were edited by hand, so the derived data must be rebuilt before the attack
    // questions below.
    if (!after.RecomputeFromSquares(false)) return {false, 0};
    u8 found = 0;
    const bool defended = after.IsFieldAttackedByBlack(toFile, toRank);
    // The white king can take the new queen only when no black figure defends it.
    const bool kingTakes = KingDistance(after.WhiteKingFile, after.WhiteKingRank, toFile, toRank) <= 1 && !defended;
    if (!kingTakes && !after.FindWhiteAttackerOfFieldExceptKing(toFile, toRank, &found)) return {true, 8};
    if (!defended) return {false, 0};
    u8 list[17];
    const u8 n = ListWhiteFiguresAttackingFieldExceptKing(after, toFile, toRank, list);
    int cheapest = 10;
    for (int i = 0; i < n; ++i) cheapest = std::min(cheapest, FigureValue(after.Fields[list[i] & 63]));
    // Black takes back, so the gain is the cheapest capturer's value less one: 3 gives {true, 2},
    // while 1 gives {false, 0}.
    const int gain = cheapest - 1;
    return {gain > 0, (u8)std::max(gain, 0)};
}
