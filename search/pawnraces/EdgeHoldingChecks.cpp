// Checks that hold the black king on the edge.
#include "search/pawnraces/EdgeHoldingChecks.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/pawnraces/PromotionForcing.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/WhiteQueenField.h"

namespace {

bool IsInnerSquare(int sq) { return SquareFile(sq) >= 1 && SquareFile(sq) <= 6 && SquareRank(sq) >= 1 && SquareRank(sq) <= 6; }

int KingsDistance(const TChessboard& b) { return KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()); }

// A black bishop, rook, queen or knight was taken and White's queen stays: Black cannot take it, and
// it is away from the black king or defended.
bool WinsFigureKeepingQueen(const TChessboard& parent, const TChessboard& child, const TMove& m)
{
    if (FigureType(parent.Fields[m.To]) < FT_BISHOP || parent.WhiteQueens == 0) return false;
    const u8 queen = FindWhiteQueenField(child);
    if (queen == 255) return false;
    const int f = SquareFile(queen), r = SquareRank(queen);
    u8 attacker;
    if (child.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return false;
    return KingDistance(queen, child.BlackKingSquare()) > 1 || child.FindWhiteAttackerOfField(f, r, &attacker);
}

// White has a queen and Black's officers are stuck, or the first one that can move is lost.
bool QueenRule(const TChessboard& b)
{
    if (b.WhiteQueens == 0) return false;
    for (int sq = 0; sq < 64; ++sq) {
        if (FigureType(b.Fields[sq]) < FT_BISHOP || !IsBlackFigure(b.Fields[sq])) continue;
        if (!b.CanBlackPieceMove(SquareFile(sq), SquareRank(sq))) continue;
        u8 list[32];
        return b.FindSafeWhiteCaptureOnField(SquareFile(sq), SquareRank(sq), list);
    }
    return true;
}

bool BlackNode(TChessboard& b, u8 depth, u8 flag)
{
    if (CountBlackChecksNotAnsweredByCapture(b, false) != 0) return false;
    TMove moves[MaxMovesPerPosition]{};
    const u8 n = b.GenerateBlackKingMoves(b.BlackKingFile, b.BlackKingRank, moves);
    if (n == 0) return true;
    for (int i = 0; i < n; ++i) {
        if (!IsInnerSquare(moves[i].To)) continue;
        TMove m = moves[i];
        TChessboard& child = CopyIntoChildSlot(b);
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0 || !CanWhiteKeepBlackKingOnEdge(child, depth, flag)) return false;
    }
    return true;
}

bool WhiteNode(TChessboard& b, u8 depth, u8 flag)
{
    if (b.BlackKingEdgeDistance() == 0 && (flag == 0 || KingsDistance(b) == 2)) return true;
    TMove moves[MaxMovesPerPosition]{};
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        TChessboard& child = CopyIntoChildSlot(b);
        if (!child.MakeWhiteMove(&m)) continue;
        if (WinsFigureKeepingQueen(b, child, moves[i])) return true;
        if (child.BlackKingChecker >= 0 && DoAllBlackRepliesToCheckKeepKingOnEdge(child, depth, flag)) return true;
    }
    return false;
}

bool IsReplyAnswered(TChessboard& child, u8 depth, u8 flag)
{
    if (child.BlackKingEdgeDistance() == 0 && (flag == 0 || KingsDistance(child) <= 2)) return true;
    if (depth > 1) return CanWhiteKeepBlackKingOnEdge(child, (u8)(depth - 1), flag);
    if (child.PliesLeft >= 1 && child.HasWhiteMateInOne()) return true;
    return CanWhiteForcePromotion(child) || QueenRule(child);
}

} // namespace

bool CanWhiteKeepBlackKingOnEdge(TChessboard& board, u8 depth, u8 flag)
{
    // A board without plies has no child slot below it: a move made there would count its plies below 0
    // and its own children would be built outside the ply stack. Only that board is turned away; with one
    // ply left White still tries its moves (a capture that keeps the queen needs no reply).
    if (!board.PlyStack || board.PliesLeft < 1) return false;
    return board.IsWhiteToMove() ? WhiteNode(board, depth, flag) : BlackNode(board, depth, flag);
}

bool DoAllBlackRepliesToCheckKeepKingOnEdge(TChessboard& board, u8 depth, u8 flag)
{
    // Black to move without plies left: a reply would run the plies below 0 and its answers would be built
    // outside the ply stack (see above), so the check is not held.
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft < 2) return false;
    bool legal = false;
    const bool every =
        EveryLegalBlackReply(board, legal, [&](TChessboard& child) { return IsReplyAnswered(child, depth, flag); });
    return every && (legal || board.BlackKingChecker >= 0);
}
