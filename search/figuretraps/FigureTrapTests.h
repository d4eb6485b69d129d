// Small tests of the figure-trap analysis of SH_SEASNAKE: a black figure's escape step, Black stalemated
// with a figure lifted off, and the black king walled in by white pawns.
#pragma once
#include "core/Chessboard.h"

// The black figure on `field` has a step to an empty or white-held square along its own moves (a knight:
// a jump; a bishop or queen: a diagonal neighbour; a rook: an orthogonal neighbour).
bool HasFigureEscapeStep(const TChessboard& board, int field);
// With the figure on `field` lifted off, Black is stalemated (White to move: after a white pass; false when
// White is in check). The board is unchanged.
bool IsBlackStalematedWithoutFigure(TChessboard& board, int field);
// White has no officer, and the black king on the last rank (off the a- and h-files) is walled in by white
// pawns on the sixth rank of both neighbouring files, the squares above them empty and not held by Black.
bool IsBlackKingWalledByWhitePawns(const TChessboard& board);
