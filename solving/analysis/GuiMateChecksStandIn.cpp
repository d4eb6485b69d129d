#include "solving/analysis/GuiMateChecks.h"

// Stand-in: decides only a lone white king and a lone white minor figure against a bare king; every other
// material counts as not covered, so the callers treat it as undecided.
i8 ScantMaterialMateTest(TChessboard& board)
{
    const int white = board.WhiteQueens + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights + board.WhitePawns;
    const int black = board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights + board.BlackPawns;
    if (white == 0) return 0;
    if (white == 1 && black == 0 && (board.WhiteBishops || board.WhiteKnights)) return 0;
    return -1;
}
