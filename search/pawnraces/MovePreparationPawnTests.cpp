/*
 * Judges pawns one at a time by scanning the squares and asking attack, pin and king-distance
 * queries about each. The public functions do not call one another and keep nothing between calls;
 * the two local helpers supply the pin check and the obstruction score. Squares run eight to a
 * rank, so a black pawn's step is minus 8 and a white pawn's plus 8. Tests that need a figure gone
 * work on a copy of the board or through a lifting object on the caller's board. The output lists
 * are only added to, so what a caller left in them stays.
 */
#include "search/pawnraces/MovePreparationPawnTests.h"

#include <algorithm>
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "search/kingwalks/BlackKingPathSearch.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// The black figure on `from` may go to `to` as far as a pin to the black king goes.
bool MayBlackFigureGo(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, false, from, to); }

// How much stands in the way of the white pawn on p: guarded squares ahead count 4, black figures 2,
// white figures 1.
int ScorePawnWay(const TChessboard& b, int p)
{
    const int x = SquareFile(p);
    int score = 0;
    // The black king guards a neighbouring square only while White does not attack it, since it
    // could not step there otherwise.
    for (int y = SquareRank(p) + 1; y < 8; ++y) {
        const int s = MakeSquare(x, y);
        if (b.IsFieldAttackedByBlackExceptKing(x, y) ||
            (KingDistance(s, b.BlackKingSquare()) == 1 && !IsFieldAttackedByWhite(b, x, y)))
            score += 4;
    }
    // Occupation is scored separately from guarding, so one square can count twice: a black figure
    // on a guarded square adds 4 + 2 = 6.
    for (int y = SquareRank(p) + 1; y < 8; ++y) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (IsBlackFigure(code)) score += 2;
        else if (IsWhiteFigure(code)) score += 1;
    }
    return score;
}

}  // namespace

bool HasWhitePawnReadyToPromoteNearBlackKing(const TChessboard& board)
{
    const int k = board.BlackKingFile;
    for (int f = std::max(k - 1, 0); f <= std::min(k + 1, 7); ++f)
        if (board.Fields[MakeSquare(f, 6)] == WPAWN && board.Fields[MakeSquare(f, 7)] == EMPTY) return true;
    return false;
}

bool HasBlackPawnSafeMoveOrCapture(const TChessboard& board)
{
    for (int s = 8; s < 64; ++s) {
        if (board.Fields[s] != BPAWN) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (board.Fields[s - 8] == EMPTY && MayBlackFigureGo(board, s, s - 8)) {
            // The pawn is lifted on a copy because it would block its own file: a rook of either
            // side behind it bears on the square ahead only once the pawn has left.
            TChessboard lifted = board;
            lifted.Fields[s] = EMPTY;
            if (!lifted.IsFieldAttackedByWhiteByScan(f, r - 1) || lifted.IsFieldAttackedByBlack(f, r - 1)) return true;
        }
        // The file tests stop the index from wrapping round the edge: from square 15 (file 7),
        // minus 7 would give 8, on file 0 of the same rank. Unlike a push, a capture counts even
        // if White can retake.
        if (f > 0 && IsWhiteFigure(board.Fields[s - 9]) && MayBlackFigureGo(board, s, s - 9)) return true;
        if (f < 7 && IsWhiteFigure(board.Fields[s - 7]) && MayBlackFigureGo(board, s, s - 7)) return true;
    }
    return false;
}

u8 FindAdvanceableWhitePawnOnRank(const TChessboard& board)
{
    // The highest pawn, and the others of its rank from the top down: ties go to the higher square.
    u64 pawns = SquaresWithCode(board.Fields, WPAWN);
    if (pawns == 0) return NoSquare;
    const int highest = 63 - std::countl_zero(pawns);
    // Keeps the pawns of the highest pawn's rank except that pawn. With pawns on 20, 33 and 36,
    // highest is 36, the mask covers 32 to 39 and only 33 remains.
    u64 rest = pawns & (0xFFull << (highest & ~7)) & ~(1ull << highest);
    if (rest == 0) return (u8)highest;
    u8 best = (u8)highest;
    int bestScore = ScorePawnWay(board, best);
    for (; rest != 0; rest &= ~(1ull << (63 - std::countl_zero(rest)))) {
        const u8 p = (u8)(63 - std::countl_zero(rest));
        const int score = ScorePawnWay(board, p);
        // Strictly less, because the walk runs downwards: an equal score must not displace the
        // higher square.
        if (score < bestScore) {
            best = p;
            bestScore = score;
        }
    }
    return best;
}

void ListBlackPawnsByExchangeTest(const TChessboard& board, TFieldList<23>& lost, void*, TFieldList<23>& flagged)
{
    for (u64 pawns = SquaresWithCode(board.Fields, BPAWN); pawns != 0; pawns &= pawns - 1) {
        const int s = std::countr_zero(pawns);
        u8 flag = 0;
        // The flag is looked at only when the result is zero, so a pawn counted as lost is not
        // also flagged.
        if (EvaluateBlackPawnCaptureOnFieldWithClass(board, (u8)SquareFile(s), (i8)SquareRank(s), &flag) != 0) lost.AddUnique((u8)s);
        else if (flag) flagged.AddUnique((u8)s);
    }
}

bool HasPawnInReachOfPromotionWithoutFigure(TChessboard& board, u8 field)
{
    // Must stay a named local: the return value is computed before it is destroyed, so the test
    // still sees the board without the figure.
    TRemovedFigure lifted(&board, field);
    return HasWhitePawnInReachOfPromotion(board);
}

bool HasSafePromotionOfSeventhRankPawn(const TChessboard& board)
{
    const int king = board.BlackKingSquare();
    for (int s = 48; s < 56; ++s) {
        if (board.Fields[s] != WPAWN || board.Fields[s + 8] != EMPTY) continue;
        const int f = SquareFile(s);
        const int d = KingDistance(king, s + 8);
        if (d > 2) return true;
        // At distance 2 the king cannot take on the promotion square at once, but it may stand
        // next to the pawn. With the pawn on 52 and the king on 44, White must guard 52; with the
        // king on 58 no guard is needed.
        if (d == 2) {
            if (KingDistance(king, s) > 1 || IsFieldAttackedByWhite(board, f, 6)) return true;
            continue;
        }
        // The king touches the promotion square here. The pawn must be guarded, and the promotion
        // square needs two white attackers, or one whose own square White also attacks.
        if (!IsFieldAttackedByWhite(board, f, 6)) continue;
        u8 list[16];
        const u8 n = board.ListWhiteFiguresAttackingFieldWithoutBatteries(f, 7, list);
        if (n >= 2) return true;
        if (n == 1 && IsFieldAttackedByWhite(board, SquareFile(list[0] & 63), SquareRank(list[0] & 63))) return true;
    }
    return false;
}

u8 ListUnprotectedBlackPawns(const TChessboard& board, TFieldList<64>& out, u8* blackKingDistance)
{
    u8 best = 127;
    const int blackKing = board.BlackKingSquare(), whiteKing = board.WhiteKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (board.Fields[s] != BPAWN) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        bool protectedPawn = KingDistance(s, blackKing) == 1;
        // A guarding pawn stands one rank higher, and no black pawn stands on the eighth rank, so
        // a pawn on rank index 6 has no such guard to look for. A guard whose pin forbids the
        // capture does not count.
        if (!protectedPawn && r < 6) {
            for (int side : {-1, 1}) {
                const int x = f + side;
                if (x < 0 || x > 7) continue;
                const int guard = MakeSquare(x, r + 1);
                if (board.Fields[guard] == BPAWN && MayBlackFigureGo(board, guard, s)) protectedPawn = true;
            }
        }
        if (protectedPawn) continue;
        out.AddUnique((u8)s);
        const u8 d = PackedDistance(s, whiteKing);
        // Among equally near pawns the first in square order supplies the black king's distance.
        // If no pawn is listed, blackKingDistance is not written, so the caller has to preset it.
        if (d < best) {
            best = d;
            if (blackKingDistance) *blackKingDistance = PackedDistance(s, blackKing);
        }
    }
    return best;
}

u8 ListWhitePawnsWithoutPawnSupport(const TChessboard& board, TFieldList<64>& out)
{
    i8 best = -1;
    const int whiteKing = board.WhiteKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (board.Fields[s] != WPAWN || IsFieldAttackedByFreeWhitePawn(board, SquareFile(s), SquareRank(s))) continue;
        out.AddUnique((u8)s);
        best = std::max<i8>(best, (i8)PackedDistance(s, whiteKing));
    }
    // With no pawn found, best is still -1, which the cast turns into 255.
    return (u8)best;
}

u8 AreBlackPawnsOutOfWhiteKingReach(const TChessboard& board, const TFieldList<23>& fields, void*)
{
    // A lone white officer is taken off the copy for the whole test.
    TChessboard b = board;
    if (WhiteOfficers(b) == 1)
        for (int s = 0; s < 64; ++s)
            if (IsWhiteFigure(b.Fields[s]) && b.Fields[s] > WPAWN) {
                // Uncounting comes first because it reads the figure's code from the square that
                // the next line empties.
                UncountFigure(b, b.Fields[s], (u8)s);
                b.Fields[s] = EMPTY;
                break;
            }
    // Checked after the lift, so a single white officer has already gone from the count and two or
    // more end the test.
    if (BlackOfficers(b) != 0 || WhiteOfficers(b) > 1) return 0;
    int sum = 0, longest = 0, count = 0;
    for (int i = 0; i < fields.Count; ++i) {
        const u8 pawn = fields.Fields[i];
        if (pawn > 63 || b.Fields[pawn] != BPAWN) continue;
        const u8 length = FindBlackKingPathToField(b, b.WhiteKingSquare(), pawn, nullptr);
        // One listed pawn without a walk settles the result, whatever lengths were summed before
        // it.
        if (length >= 128) return 1;
        sum += length;
        longest = std::max<int>(longest, length);
        ++count;
    }
    if (count == 0) return 1;
    const int average = sum / count;
    // The average is rounded down. Lengths 3 and 8 give 11 / 2 = 5 with longest 8, hence 255;
    // lengths 4 and 7 also average 5, but longest 7 gives 0.
    return average >= 6 || (average >= 5 && longest >= 8) ? 255 : 0;
}

bool HasUnstoppableWhitePawnKeepingChild(const TChessboard& board, TChessboard& child, void*)
{
    const TChessboard saved = child;
    bool unstoppable = false;
    if (board.WhitePawns != 0)
        for (int s = 0; s < 64 && !unstoppable; ++s)
            unstoppable = board.Fields[s] == WPAWN && IsWhitePawnUnstoppable(board, s);
    child = saved;
    return unstoppable;
}

u8 CountBlackPawnsAroundField(const TChessboard& board, i8 field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    u8 n = 0;
    // The field itself is counted too. For corner square 0 the clipped area is files 0 to 2 by
    // ranks 0 to 2, nine squares.
    for (int x = std::max(f - 2, 0); x <= std::min(f + 2, 7); ++x)
        for (int y = std::max(r - 2, 0); y <= std::min(r + 2, 7); ++y)
            if (board.Fields[MakeSquare(x, y)] == BPAWN) ++n;
    return n;
}
