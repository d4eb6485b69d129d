#include "search/predicates/OfficerReach.h"

#include "search/probes/Attackers.h"

bool CanWhiteOfficerReachField(const TChessboard& board, int file, int rank)
{
    if (IsWhiteFigure(board.Fields[MakeSquare(file, rank)])) return false;
    // The white units that may legally go to the square (pinned ones left out); the king and the pawns do not
    // count.
    u8 list[16];
    const u8 n = ListWhiteFiguresAttackingFieldLegal(board, file, rank, list);
    for (int i = 0; i < n; ++i) {
        const u8 type = FigureType(board.Fields[list[i] & 63]);
        if (type != FT_KING && type != FT_PAWN) return true;
    }
    return false;
}
