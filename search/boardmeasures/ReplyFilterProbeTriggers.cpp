#include "search/boardmeasures/ReplyFilterProbeTriggers.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "search/boardfacts/KingZone.h"

bool IsOfficerType(u8 type) { return type == FT_BISHOP || type == FT_ROOK || type == FT_QUEEN || type == FT_KNIGHT; }

bool CapturedOfficer(const TChessboard* board)
{
    if (!board || !board->Parent || board->LastMove.To > 63) return false;
    return IsOfficerType(FigureType(board->Parent->Fields[board->LastMove.To]));
}

// With few white figures a king that has just taken a pawn and still has room is where short mates
// hide; the square behind the pawn is the one the king comes from or heads to.
bool CapturedPawnBesideFreeKing(const TChessboard* board)
{
    if (!board || !board->Parent || board->LastMove.To > 63) return false;
    const int to = board->LastMove.To;
    if (FigureType(board->Parent->Fields[to]) != FT_PAWN) return false;
    const int pf = SquareFile(to), pr = SquareRank(to);
    if (board->IsWhiteToMove()) {
        if (AbsInt(board->BlackKingFile - pf) > 2 || AbsInt(board->BlackKingRank - (pr + 1)) > 1) return false;
        return BlackKingHasFlightSquare(*board, board->BlackKingFile, board->BlackKingRank);
    }
    if (AbsInt(board->WhiteKingFile - pf) > 2 || AbsInt(board->WhiteKingRank - (pr - 1)) > 1) return false;
    return WhiteKingHasFreeNeighbourField(*board);
}

bool BlackMoveStirs(const TChessboard* board, bool pawnsToo)
{
    return CapturedOfficer(board) || (pawnsToo && CapturedPawnBesideFreeKing(board));
}

bool IsAdvancedBlackPawnDangerous(const TChessboard& node, bool needsBoardBeforeThem)
{
    // Black's previous move (the last move of P1, the node's parent, played from P1's parent P2); P2's parent
    // P3 must be on the line too when asked for.
    const TChessboard* parent = node.Parent;
    if (!parent || !parent->Parent || parent->LastMove.To > 63) return false;
    if (needsBoardBeforeThem && !parent->Parent->Parent) return false;
    const int to = parent->LastMove.To;
    const int rank = SquareRank(to);
    if (parent->Fields[to] != BPAWN || (rank != 1 && rank != 2) || node.Fields[to] != BPAWN) return false;
    const u8 file = (u8)SquareFile(to);
    return EvaluateBlackPawnCaptureOnField(node, file, (i8)rank) != 0 || EvaluateBlackPawnCaptureOnField(*parent, file, (i8)rank) != 0;
}

