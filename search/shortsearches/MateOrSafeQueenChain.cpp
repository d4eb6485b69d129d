#include "search/shortsearches/MateOrSafeQueenChain.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {


} // namespace

bool IsSafeQueenPromotion(const TChessboard& child, const TMove& move)
{
    if (move.PromotionType() != FT_QUEEN || child.BlackKingFile < 0) return false;
    const int qf = SquareFile(move.To), qr = SquareRank(move.To);
    const int distance = KingDistance(qf, qr, child.BlackKingFile, child.BlackKingRank);
    if (distance < 2 && !IsFieldAttackedByWhite(child, qf, qr)) return false;
    u8 attacker;
    return !child.FindBlackAttackerOfFieldExceptKing(qf, qr, &attacker);
}

bool CanForceMateOrSafeQueenWith(TChessboard& board, bool (*next)(TChessboard&))
{
    if (!board.PlyStack) return false;
    if (board.HasWhiteMateInOne()) return true;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    for (int i = 0; i < n; ++i) {
        // Four moves of full-width play can take far longer than 100 ms, so the chain polls before every
        // White move: without the poll a stop or skip would land later than that (this project's rule). A
        // stop or skip proves nothing, so the chain answers no; that no only turns down a sea-snake move of a
        // search that is leaving at once, and nothing stores it.
        if (ShouldLeaveProbe(board)) return false;
        child = board;
        child.Parent = &board;
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (IsSafeQueenPromotion(child, moves[i])) return true;
        if (board.PliesLeft < 2) continue;
        bool stalemate;
        if (AreAllRepliesAnswered(child, next, stalemate)) return true;
    }
    return false;
}

bool CanForceMateOrSafeQueenLevel2(TChessboard& board) { return CanForceMateOrSafeQueenWith(board, &CanForceMateOrSafeQueenLevel3); }

bool CanForceMateOrSafeQueenLevel3(TChessboard& board) { return CanForceMateOrSafeQueenWith(board, &CanForceMateOrSafeQueenLevel4); }

bool CanForceMateOrSafeQueenLevel4(TChessboard& board)
{
    if (!board.PlyStack) return false;
    if (board.HasWhiteMateInOne()) return true;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    for (int i = 0; i < n; ++i) {
        if (moves[i].PromotionType() != FT_QUEEN) continue;
        child = board;
        child.Parent = &board;
        TMove move = moves[i];
        if (child.MakeWhiteMove(&move) && IsSafeQueenPromotion(child, moves[i])) return true;
    }
    return false;
}
