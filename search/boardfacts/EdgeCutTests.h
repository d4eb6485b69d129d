// The ending of two white rooks and a white minor figure against a black minor figure, with the black
// king near a corner: the position itself, the edge rank and edge file on which a white rook cuts the
// black king off (or can go to do so), and how many of those two edge lines the minor figure supports.
#pragma once
#include "core/Chessboard.h"

// Neither king in check, the black king on the edge inside a corner 2x2 block, White with two rooks,
// no queen and one bishop or knight, Black with one bishop or knight and no rook or queen, and a
// white rook confining the black king.
bool IsTwoRooksAndMinorCornerPosition(const TChessboard& board);
// The edge rank (0 or 7) on which a white rook within one rank of the black king stands or can go to
// cut the king off; the king's own rank when Black's minor figure stands on it; 255 none. *rookField
// names a rook to leave out (255 none) and receives the rook that has to go there; a rook already on
// the edge rank is answered without writing it.
u8 FindRookCuttingBlackKingRank(const TChessboard& board, u8* rookField);
// The same with files and ranks exchanged.
u8 FindRookCuttingBlackKingFile(const TChessboard& board, u8* rookField);
// How many of the two edge lines (file edgeFile, rank edgeRank) White's bishop stands on or reaches
// over an empty diagonal, or, without a bishop, the knight stands within two lines of: 0, 1 or 2.
u8 CountMinorFigureSupportOfEdges(const TChessboard& board, i8 edgeFile, i8 edgeRank);
