#include "core/MoveLegality.h"

#include "core/BoardQueries.h"

bool IsMoveLegal(const TChessboard& b, TMove move)
{
    if (move.From > 63 || move.To > 63) return false;
    const u8 figure = b.Fields[move.From];
    const bool white = b.IsWhiteToMove();
    if (!figure || (white ? !IsWhiteFigure(figure) : !IsBlackFigure(figure))) return false;
    TMove moves[MaxMovesPerPosition];
    const int count = white ? b.GenerateWhiteFigureMoves(move.From, moves) : GenerateBlackFigureMoves(b, move.From, moves);
    bool listed = false;
    for (int i = 0; i < count && !listed; ++i)
        listed = moves[i].From == move.From && moves[i].To == move.To && moves[i].PromotionType() == move.PromotionType();
    if (!listed) return false;
    // Tried on a copy of our own, not on the board's child slot: an analysis of the shown position runs on the
    // shown board and plays its moves in that slot while the window tests the moves of a drag over it (and
    // paints the moves list); a trial written into the slot would change a board the analysis is searching.
    TChessboard copy = b;
    copy.Parent = const_cast<TChessboard*>(&b);
    TMove trial{move.From, move.To, move.PromotionType(), 0};
    return white ? copy.MakeWhiteMoveForGUI(&trial) : copy.MakeBlackMoveForGUI(&trial) != 0;
}
