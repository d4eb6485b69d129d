// Stand-in: answers from the full evasion list instead of the quick parry scan.
#include "search/CheckParrying.h"

#include "search/LegalityFilters.h"

bool CanWhiteParryBlackCheck(const TChessboard& board)
{
    if (board.WhiteKingChecker < 0) return true;
    TMove moves[MaxMovesPerPosition];
    return KeepLegalWhiteMoves(board, moves, board.GenerateWhiteCheckEvasions(moves)) > 0;
}
