// White's promotion tests of the move preparation.
#include "search/pawnraces/PromotionForcing.h"

#include <initializer_list>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

bool PinAllows(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, true, from, to); }

// The promoting pawn on `pawn` arrives on `x` and the new figure stays: no black figure but the king
// can take there, and the king cannot (not next to it, or White guards the square).
bool IsSafeArrival(const TChessboard& board, int pawn, int x)
{
    TChessboard b = board;
    b.Fields[pawn] = EMPTY;
    const int f = SquareFile(x), r = SquareRank(x);
    u8 attacker;
    if (b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return false;
    return KingDistance(x, b.BlackKingSquare()) != 1 || IsFieldAttackedByWhite(b, f, r);
}

// A capture onto `x` that Black guards: a second free white pawn on `support` also takes there, and
// with both pawns lifted fewer than two black figures attack the square.
bool IsSupportedCapture(const TChessboard& board, int pawn, int x, int support)
{
    if (support < 48 || support > 55 || board.Fields[support] != WPAWN) return false;
    // The second pawn is asked about with the promoting pawn lifted: gone from its square, it no longer
    // shields the second pawn from a pin along the rank, and a recapture that the pin forbids is no support.
    TChessboard b = board;
    b.Fields[pawn] = EMPTY;
    if (!IsFieldAttackedByFreeWhitePawn(b, SquareFile(x), SquareRank(x)) || !PinAllows(b, support, x)) return false;
    b.Fields[support] = EMPTY;
    u8 attackers[16];
    return b.ListBlackFiguresAttackingField(SquareFile(x), SquareRank(x), attackers) < 2;
}

bool CanCaptureAndPromote(const TChessboard& b, int pawn, int df)
{
    const int f = SquareFile(pawn);
    if (f + df < 0 || f + df > 7) return false;
    const int x = MakeSquare(f + df, 7);
    // The black king is never taken: a pawn attacking it is no promotion. The pin rule comes before both
    // ways of taking, the supported capture included: a pawn pinned to its king cannot capture at all, and
    // letting it take with support would count an illegal capture as a promotion.
    if (!IsBlackFigure(b.Fields[x]) || b.Fields[x] == BKING || !PinAllows(b, pawn, x)) return false;
    if (IsSafeArrival(b, pawn, x)) return true;
    const int supportFile = f + 2 * df;
    return supportFile >= 0 && supportFile <= 7 && IsSupportedCapture(b, pawn, x, MakeSquare(supportFile, 6));
}

bool PawnPromotesAtOnce(const TChessboard& b, int pawn)
{
    const int f = SquareFile(pawn);
    const int checker = b.WhiteKingChecker;
    if (checker >= 0) {
        if (checker == DoubleCheck || SquareRank(checker) != 7 || AbsInt(SquareFile(checker) - f) != 1) return false;
        return IsSafeArrival(b, pawn, checker) && PinAllows(b, pawn, checker);
    }
    const int push = pawn + 8;
    if (b.Fields[push] == EMPTY && IsSafeArrival(b, pawn, push) && PinAllows(b, pawn, push)) return true;
    return CanCaptureAndPromote(b, pawn, -1) || CanCaptureAndPromote(b, pawn, 1);
}

// The black king on the 8th rank beside the pawn's file cannot stop the pawn walking in.
bool EscortsPastBlackKing(const TChessboard& board, int pawn)
{
    const int f = SquareFile(pawn);
    if (board.BlackKingRank != 7 || AbsInt(board.BlackKingFile - f) != 1) return false;
    TChessboard b = board;
    b.Fields[pawn] = EMPTY;
    u8 attacker;
    return IsFieldAttackedByWhite(b, f, 6) && IsFieldAttackedByWhite(b, f, 7) && PinAllows(board, pawn, pawn + 8) &&
           !FindBlackAttackerOfFieldExceptKingMarkPinned(b, f, 6, &attacker) &&
           !FindBlackAttackerOfFieldExceptKingMarkPinned(b, f, 7, &attacker);
}

bool StepLeadsToPromotion(TChessboard& board, int pawn, int target)
{
    if (board.IsFieldAttackedByBlack(SquareFile(target), SquareRank(target))) return false;
    const int q = target + 8;
    TMove m{(u8)pawn, (u8)target, 0, 0};
    TChessboard& child = CopyIntoChildSlot(board);
    if (!child.MakeWhiteMove(&m)) return false;
    return !child.IsFieldAttackedByBlack(SquareFile(q), SquareRank(q)) &&
           !HasBlackLegalMoveWithOtherFigure(child, SquareFile(q), SquareRank(q)) && !CanBlackGiveCheck(child);
}

} // namespace

bool CanWhitePawnPromoteAtOnce(const TChessboard& board)
{
    for (int p = 48; p < 56; ++p)
        if (board.Fields[p] == WPAWN && PawnPromotesAtOnce(board, p)) return true;
    return false;
}

bool CanWhitePawnAdvanceToPromotion(TChessboard& board)
{
    if (board.PliesLeft <= 1 || !board.PlyStack) return false;
    for (int p = 40; p < 64; ++p) {
        if (board.Fields[p] != WPAWN) continue;
        if (p >= 48) return false;
        if (EscortsPastBlackKing(board, p)) return true;
        const int f = SquareFile(p);
        for (int df : {-1, 1}) {
            const int t = p + 8 + df;
            if (f + df < 0 || f + df > 7 || !IsBlackFigure(board.Fields[t]) || board.Fields[t + 8] != EMPTY) continue;
            if (StepLeadsToPromotion(board, p, t)) return true;
        }
        if (board.Fields[p + 8] == EMPTY && board.Fields[p + 16] == EMPTY && StepLeadsToPromotion(board, p, p + 8)) return true;
    }
    return false;
}

bool CanWhiteForcePromotion(TChessboard& board)
{
    if (board.IsWhiteToMove()) {
        if (CanWhitePawnPromoteAtOnce(board)) return true;
        return board.WhiteKingChecker >= 0 ? HasRunningWhitePawnOnSeventhRank(board) : CanWhitePawnAdvanceToPromotion(board);
    }
    // Black's reply and White's answer to it are made two slots down the ply stack: with fewer than two plies
    // left the answer's slot lies outside the stack.
    if (board.WhitePawns == 0 || !board.PlyStack || board.PliesLeft < 2) return false;
    bool anyLegal = false;
    const bool all = EveryLegalBlackReply(board, anyLegal, [](TChessboard& child) { return CanWhitePromotePawnSafely(child); });
    return all && anyLegal;
}

bool CanWhiteForcePromotionWithoutFigure(const TChessboard& board, int field)
{
    // A king taken off would leave its coordinates on an empty square, which the check tests below read as
    // the king. An empty field lifts nothing: the question is asked of the board as it stands.
    if (field < 0 || field > 63 || FigureType(board.Fields[field]) == FT_KING) return false;
    if (board.Fields[field] == EMPTY) {
        TChessboard same = board;
        return CanWhiteForcePromotion(same);
    }
    // The test runs on a copy: the caller's board, its counters and tracked squares stay as they are.
    TChessboard b = board;
    const u8 liftedCode = b.Fields[field];
    b.Fields[field] = EMPTY;
    UncountFigure(b, liftedCode, (u8)field);
    // The white king's check state changes only when the lifted figure screened a line to it or was a black
    // knight giving check; then the checkers are counted again. Two of them stand for a double check only
    // when the king was in one already; two that appear otherwise, or more than two, are no position
    // the test judges. The checkers are counted, pinned ones included (a black figure pinned to its own king
    // checks all the same), rather than one of them found: a search that finds one checker cannot tell a
    // double check from a single one, and the king would be left in check by a second figure while its check
    // state named only the first, so that the promotion tests would let White take the one checker.
    const int wf = b.WhiteKingFile, wr = b.WhiteKingRank;
    const bool screened = IsLineBetweenEmpty(b.Fields, SquareFile(field), SquareRank(field), wf, wr);
    const bool knightChecker = liftedCode == BKNIGHT && KingDistance(field, b.WhiteKingSquare()) == 2 && !AreOnOneLine(SquareFile(field), SquareRank(field), wf, wr);
    if (screened || knightChecker) {
        u8 list[32], count = 0;
        b.LocateBlackAttackersOfField(wf, wr, list, &count);
        if (count == 0) b.WhiteKingChecker = -1;
        else if (count == 1) b.WhiteKingChecker = (i8)MakeSquare(list[0], list[1]);
        else if (count != 2 || board.WhiteKingChecker != DoubleCheck) return false;
    }
    // Lifted from the black king's line, the figure may have opened a white line onto the king: with White
    // to move that is no legal position.
    if (b.IsWhiteToMove() && IsLineBetweenEmpty(b.Fields, SquareFile(field), SquareRank(field), b.BlackKingFile, b.BlackKingRank) &&
        IsFieldAttackedByWhite(b, b.BlackKingFile, b.BlackKingRank))
        return false;
    return CanWhiteForcePromotion(b);
}

bool DoAllBlackRepliesAllowWhitePromotion(TChessboard& board)
{
    // Black's replies are made in the child slot: without a ply stack there is none, with no ply left the
    // slot's index would wrap below zero, and with White to move there are no Black replies to make. No
    // reply is judged then, and none is said to allow the promotion.
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft < 1) return false;
    bool anyLegal = false;
    const bool all = EveryLegalBlackReply(board, anyLegal, [](TChessboard& child) { return CanWhitePawnPromoteAtOnce(child); });
    if (!all) return false;
    return anyLegal || board.BlackKingChecker >= 0;
}
