// Officer counts of a side: queens, rooks, bishops and knights, pawns and king left out; and the men on the
// board, both kings included, from the figure counts.
#pragma once
#include <string>

#include "core/Chessboard.h"

inline int WhiteOfficers(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights; }
inline int BlackOfficers(const TChessboard& b) { return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights; }
inline int CountMen(const TChessboard& b)
{
    int men = 2;
    for (int i = 0; i < 10; ++i) men += b.FigureCounts()[i];
    return men;
}

// "QRRBBNNPPPPPPPPqrrbbnnpppppppp" for the start position; kings not written.
inline std::string GetMaterialText(const TChessboard& b)
{
    std::string text;
    text.append(b.WhiteQueens, 'Q').append(b.WhiteRooks, 'R').append(b.WhiteBishops, 'B');
    text.append(b.WhiteKnights, 'N').append(b.WhitePawns, 'P');
    text.append(b.BlackQueens, 'q').append(b.BlackRooks, 'r').append(b.BlackBishops, 'b');
    text.append(b.BlackKnights, 'n').append(b.BlackPawns, 'p');
    return text;
}
