// Black's counterplay after a white move in the queen-against-rook searches.
#include <initializer_list>

#include "search/shortsearches/BlackCounterplay.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/shortsearches/MaterialAndCounterplay.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/WhiteQueenField.h"

namespace {

bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// The best a black pawn on rank 2 gains by promoting: a capture gains the captured figure too.
u8 BestPromotionGain(const TChessboard& b, int pawn)
{
    const int f = SquareFile(pawn), r = SquareRank(pawn);
    u8 best = 0;
    for (int df : {-1, 1}) {
        if (!IsOnBoard(f + df, 0) || !IsWhiteFigure(b.Fields[MakeSquare(f + df, 0)])) continue;
        const TPromotionGain g = EvaluateBlackPawnPromotionGain(b, f, r, f + df, 0);
        // The captured figure's value is added only when the evaluation found a promotion;
        // otherwise this capture counts as 0.
        const u8 gain = g.Found ? (u8)(g.Gain + FigureValueByType[FigureType(b.Fields[MakeSquare(f + df, 0)])]) : 0;
        if (gain > best) best = gain;
    }
    // Fields 0 to 7 are the first rank, so index f is the field straight ahead of the pawn. The
    // plain step is evaluated only while the captures bring less than 8.
    if (b.Fields[f] == EMPTY && best < 8) {
        const TPromotionGain g = EvaluateBlackPawnPromotionGain(b, f, r, f, 0);
        if (g.Gain > best) best = g.Gain;
    }
    return best;
}

bool HasNoPromotionGain(const TChessboard& b)
{
    // Fields 8 to 15 are the second rank, the only one from which a black pawn promotes with its
    // next move.
    for (int sq = 8; sq < 16; ++sq)
        if (b.Fields[sq] == BPAWN && BestPromotionGain(b, sq) != 0) return false;
    return true;
}

// Looks only at capture by the black king: the queen must stand next to it without white cover.
// With several queens the answer is false.
bool IsWhiteQueenHanging(const TChessboard& b)
{
    if (b.WhiteQueens > 1) return false;
    const u8 queen = FindWhiteQueenField(b);
    return queen != 255 && KingDistance(queen, b.BlackKingSquare()) == 1 &&
           !IsFieldAttackedByWhite(b, SquareFile(queen), SquareRank(queen));
}

bool IsWhiteDefended(const TChessboard& b, int field) { return IsFieldAttackedByWhite(b, SquareFile(field), SquareRank(field)); }

bool CanBlackFigureTake(const TChessboard& b, int field)
{
    u8 attacker;
    return b.FindBlackAttackerOfFieldExceptKing(SquareFile(field), SquareRank(field), &attacker);
}

// A pawn can be pinned only on a line through the black king; along an edge only when the king
// shares that edge line.
bool IsPawnPinnedForStep(const TChessboard& b, int file, int rank, int toRank)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    // A king on the pawn's own file cannot be exposed by a straight step, because the pawn stays
    // on that file: with the king on e8, e6 to e5 still blocks the line.
    if (!AreOnOneLine(file, rank, kf, kr) || file == kf) return false;
    if (file == 0 || file == 7 || rank == 0 || rank == 7) {
        if (b.BlackKingEdgeDistance() != 0) return false;
        const bool sharesEdge = ((file == 0 || file == 7) && kf == file) || ((rank == 0 || rank == 7) && kr == rank);
        if (!sharesEdge) return false;
    }
    return IsPinnedForCapture(b, false, MakeSquare(file, rank), MakeSquare(file, toRank));
}

} // namespace

// Called with Black to reply. The tests run from cheap to costly, and false means only that none
// of them proved the counterplay stopped. The board is changed for a moment but restored.
bool IsBlackCounterplayStopped(TChessboard& board)
{
    // Without a rook, a queen to take or a paying promotion, Black has nothing to play for,
    // whether in check or not.
    if (board.BlackRooks == 0 && !IsWhiteQueenHanging(board) && HasNoPromotionGain(board)) return true;
    const int checker = board.BlackKingChecker;
    if (checker < 0) return false;
    if (!board.CanBlackParryCheck()) return true;
    const int king = board.BlackKingSquare();
    // The king is lifted so that the checker's line runs on through its field; otherwise the field
    // behind it would seem free. It must be put back before the tests below read the board.
    board.Fields[king] = EMPTY;
    const int free = CountBlackKingFreeFields(board);
    board.Fields[king] = BKING;
    if (free != 0) {
        if (IsCorner(board.BlackKingFile, board.BlackKingRank) && KingDistance(king, board.WhiteKingSquare()) == 2 &&
            AreAllBlackMovesPunishable(board))
            return true;
    } else if (checker == DoubleCheck) {
        // Nothing can take both checkers: only the replies decide.
        if (AreAllBlackMovesLooseHeavyFigureMoves(board)) return true;
    } else if ((KingDistance(checker, king) != 1 || IsWhiteDefended(board, checker)) && !CanBlackFigureTake(board, checker) &&
               AreAllBlackMovesLooseHeavyFigureMoves(board)) {
        return true;
    }
    // The case with free king fields also arrives here, so the capture of the checker has to be
    // ruled out again. DoubleCheck names no field and must not reach the distance and attack
    // tests.
    if (checker != DoubleCheck) {
        if (KingDistance(checker, king) == 1 && !IsWhiteDefended(board, checker)) return false;
        if (CanBlackFigureTake(board, checker)) return false;
    }
    int rook = -1;
    for (int sq = 0; sq < 64 && rook < 0; ++sq)
        if (board.Fields[sq] == BROOK) rook = sq;
    // No rook is found when only a hanging queen or a promotion led past the first test. A rook
    // that White does not attack yet is not pursued.
    if (rook < 0 || !IsWhiteDefended(board, rook)) return false;
    return CanWhiteWinBlackRookAfterAnyReply(board, rook);
}

bool CanWhiteWinBlackRookAfterAnyReply(TChessboard& board, int rookField)
{
    // Black's replies are made on the ply stack's child slot: without a ply stack, or with no plies left, that
    // slot lies outside the stack (the ply count would wrap) and its copy would overwrite what is no board.
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft < 1) return false;
    bool legal = false;
    const bool every = EveryLegalBlackReply(board, legal, [rookField](TChessboard& child) {
        // If the reply moved the rook, it is followed to its new field; otherwise it still stands
        // on rookField.
        const int rook = child.LastMove.From == rookField ? child.LastMove.To : rookField;
        return CanWhiteSafelyMoveToField(child, SquareFile(rook), SquareRank(rook));
    });
    // When Black has no legal reply, the result is true only in check, which is mate; stalemate
    // gives false.
    return every && (legal || board.BlackKingChecker >= 0);
}

// Covers straight steps only, not captures that would bring a pawn to the neighbouring file.
bool CanBlackPawnComeToAttackField(const TChessboard& board, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    // The pawn would start two ranks above the field, and from r = 5 on that is the last rank or
    // beyond, where no black pawn stands.
    if (r >= 5) return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7) continue;
        // For the field d4 this finds a pawn on e6 that can step to e5 and then attacks d4.
        if (board.Fields[MakeSquare(pf, r + 2)] == BPAWN && board.Fields[MakeSquare(pf, r + 1)] == EMPTY &&
            !IsPawnPinnedForStep(board, pf, r + 2, r + 1))
            return true;
    }
    // A double step ends on the fifth rank, from where a pawn attacks the fourth: for the field
    // e4, a pawn on d7 goes to d5, provided d6 and d5 are both empty.
    if (r != 3) return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7) continue;
        if (board.Fields[MakeSquare(pf, 6)] == BPAWN && board.Fields[MakeSquare(pf, 5)] == EMPTY &&
            board.Fields[MakeSquare(pf, 4)] == EMPTY && !IsPawnPinnedForStep(board, pf, 6, 4))
            return true;
    }
    return false;
}
