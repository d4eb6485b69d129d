// Where White's queen stands: the tracked square while tracking is valid, else the first square
// holding one; 255 when White has none.
#pragma once
#include "core/Chessboard.h"

inline u8 FindWhiteQueenField(const TChessboard& board)
{
    if (board.WhiteQueens == 0) return 255;
    if (board.FigureFieldsValid && board.WhiteQueenField >= 0 && board.Fields[board.WhiteQueenField] == WQUEEN)
        return (u8)board.WhiteQueenField;
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == WQUEEN) return (u8)sq;
    return 255;
}
