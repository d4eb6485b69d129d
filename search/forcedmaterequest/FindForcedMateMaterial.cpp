#include "search/forcedmaterequest/FindForcedMateRequest.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// The square is a safe landing for a white pawn lifted off `board` (the copy `lifted`): White covers it
// when it touches the black king, and no black figure other than the king can take there.
bool IsLandingSafe(const TChessboard& lifted, int file, int rank)
{
    if (KingDistance(file, rank, lifted.BlackKingFile, lifted.BlackKingRank) <= 1 && !IsFieldAttackedByWhite(lifted, file, rank))
        return false;
    u8 taker = 0;
    return !lifted.FindBlackAttackerOfFieldExceptKing(file, rank, &taker);
}

// A capture onto (tf, 7) that Black covers: a free white pawn on the far side supports it and, with both
// pawns lifted, fewer than two black figures attack the square.
bool IsSupportedCapture(const TChessboard& lifted, int tf, int supportFile)
{
    if (!IsFieldAttackedByFreeWhitePawn(lifted, tf, 7)) return false;
    TChessboard both = lifted;
    if (IsOnBoard(supportFile, 6) && both.Fields[MakeSquare(supportFile, 6)] == WPAWN) both.Fields[MakeSquare(supportFile, 6)] = EMPTY;
    u8 list[32];
    return both.ListBlackFiguresAttackingField(tf, 7, list) < 2;
}

// A White-to-move board with the king in check: the 7th-rank pawn on `square` takes the checker on the 8th
// rank safely.
bool CapturesCheckerSafely(const TChessboard& board, int square)
{
    const int checker = board.WhiteKingChecker;
    if (checker == DoubleCheck || SquareRank(checker) != 7) return false;
    const int x = SquareFile(square), cf = SquareFile(checker);
    if (cf != x - 1 && cf != x + 1) return false;
    TChessboard lifted = board;
    lifted.Fields[square] = EMPTY;
    if (!IsLandingSafe(lifted, cf, 7)) return false;
    return !IsPinnedForCapture(board, true, square, checker);
}

// A White-to-move board, the king not in check: the 7th-rank pawn on `square` promotes safely by its push
// or one of its captures.
bool PromotesSafely(const TChessboard& board, int square)
{
    const int x = SquareFile(square);
    TChessboard lifted = board;
    lifted.Fields[square] = EMPTY;
    if (board.Fields[MakeSquare(x, 7)] == EMPTY && IsLandingSafe(lifted, x, 7) && !IsPinnedForCapture(board, true, square, MakeSquare(x, 7)))
        return true;
    if (x > 0 && IsBlackFigure(board.Fields[MakeSquare(x - 1, 7)])) {
        if (IsLandingSafe(lifted, x - 1, 7)) {
            if (!IsPinnedForCapture(board, true, square, MakeSquare(x - 1, 7))) return true;
        } else if (IsSupportedCapture(lifted, x - 1, x - 2)) {
            return true;
        }
    }
    if (x < 7 && IsBlackFigure(board.Fields[MakeSquare(x + 1, 7)])) {
        if (IsLandingSafe(lifted, x + 1, 7)) return !IsPinnedForCapture(board, true, square, MakeSquare(x + 1, 7));
        if (IsSupportedCapture(lifted, x + 1, x + 2)) return true;
    }
    return false;
}

// A 6th-rank pawn next to the black king on the 8th rank walks in: White covers both squares in front of
// it, Black can take on neither, and the pawn may move along its file.
bool WalksInBesideTheKing(const TChessboard& board, int square)
{
    const int x = SquareFile(square);
    if (board.BlackKingRank != 7 || (board.BlackKingFile != x - 1 && board.BlackKingFile != x + 1)) return false;
    TChessboard lifted = board;
    lifted.Fields[square] = EMPTY;
    if (!IsFieldAttackedByWhite(lifted, x, 6) || !IsFieldAttackedByWhite(lifted, x, 7)) return false;
    if (IsPinnedForCapture(board, true, square, MakeSquare(x, 6))) return false;
    u8 out = 0;
    return !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, x, 6, &out) && !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, x, 7, &out);
}

// A 6th-rank pawn steps below a promotion square T after which Black covers T not, has no move with
// another figure than the one on T, and cannot give check.
bool StepsBelowAnUnansweredPromotion(TChessboard& board, int square)
{
    const int x = SquareFile(square);
    int targets[3];
    int count = 0;
    if (x > 0 && IsBlackFigure(board.Fields[MakeSquare(x - 1, 6)]) && board.Fields[MakeSquare(x - 1, 7)] == EMPTY) targets[count++] = x - 1;
    if (x < 7 && IsBlackFigure(board.Fields[MakeSquare(x + 1, 6)]) && board.Fields[MakeSquare(x + 1, 7)] == EMPTY) targets[count++] = x + 1;
    if (board.Fields[MakeSquare(x, 6)] == EMPTY && board.Fields[MakeSquare(x, 7)] == EMPTY) targets[count++] = x;
    for (int i = 0; i < count; ++i) {
        const int tf = targets[i];
        if (board.IsFieldAttackedByBlack(tf, 6)) continue;
        TMove move{};
        move.From = (u8)square;
        move.To = (u8)MakeSquare(tf, 6);
        TChessboard& child = CopyIntoChildSlot(board);
        if (!child.MakeWhiteMove(&move)) continue;
        if (!child.IsFieldAttackedByBlack(tf, 7) && !HasBlackLegalMoveWithOtherFigure(child, tf, 7) && !CanBlackGiveCheck(child))
            return true;
    }
    return false;
}

bool WhiteToMoveThreat(TChessboard& board)
{
    const bool inCheck = board.WhiteKingChecker >= 0;
    for (int sq = 48; sq < 56; ++sq) {
        if (board.Fields[sq] != WPAWN) continue;
        if (inCheck ? CapturesCheckerSafely(board, sq) : PromotesSafely(board, sq)) return true;
    }
    if (inCheck) return HasRunningWhitePawnOnSeventhRank(board);
    if (board.PliesLeft == 1) return false;
    for (int sq = 40; sq < 48; ++sq) {
        if (board.Fields[sq] != WPAWN) continue;
        if (WalksInBesideTheKing(board, sq) || StepsBelowAnUnansweredPromotion(board, sq)) return true;
    }
    return false;
}

bool BlackToMoveThreat(TChessboard& board)
{
    bool anyLegal = false;
    return EveryLegalBlackReply(board, anyLegal, [](TChessboard& child) { return CanWhitePromotePawnSafely(child); }) && anyLegal;
}

} // namespace

u16 GetBlackMaterialWithPromotions(const TChessboard& board, u16 blackMaterial)
{
    int counted = 0;
    for (int sq = 8; sq < 16; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        const int file = SquareFile(sq);
        const u8 front = board.Fields[sq - 8];
        if (front == EMPTY || front == BKING || (file > 0 && IsWhiteFigure(board.Fields[sq - 9])) ||
            (file < 7 && IsWhiteFigure(board.Fields[sq - 7])))
            ++counted;
    }
    return (u16)(blackMaterial + 2 * counted);
}

u16 GetWhiteMaterialWithPromotions(TChessboard& board, u16 whiteMaterial)
{
    u16 measure = whiteMaterial;
    if ((board.IsWhiteToMove() || board.WhitePawns > 0) && HasWhitePromotionThreat(board)) measure = (u16)(measure + 8);
    u8 onlyByChecker = 0;
    if (board.WhiteQueens == 1 && IsWhiteQueenEndangered(board, onlyByChecker)) measure = (u16)(measure - 7);
    return measure;
}

bool HasWhitePromotionThreat(TChessboard& board)
{
    return board.IsWhiteToMove() ? WhiteToMoveThreat(board) : BlackToMoveThreat(board);
}
