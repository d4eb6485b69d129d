// Stand-in: scans the rectangle square by square (no counter shortcut for a single pawn yet).
#include "search/KingZoneProximity.h"

bool HasWhitePawnInArea(const TChessboard& board, int fileLo, int rankLo, int fileHi, int rankHi)
{
    for (int f = fileLo < 0 ? 0 : fileLo; f <= fileHi && f < 8; ++f)
        for (int r = rankLo < 0 ? 0 : rankLo; r <= rankHi && r < 8; ++r)
            if (board.Fields[MakeSquare(f, r)] == WPAWN) return true;
    return false;
}
