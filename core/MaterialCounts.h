// Officer counts of a side: queens, rooks, bishops and knights, pawns and king left out.
#pragma once
#include "core/Chessboard.h"

inline int WhiteOfficers(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights; }
inline int BlackOfficers(const TChessboard& b) { return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights; }
