// How all of Black's replies end in the short searches against a black rook or queen.
#pragma once
#include "core/Chessboard.h"

// Black to move: every legal reply is a king move after which White mates in one, or a rook or queen
// move onto a square White can safely go to. True without a legal reply; a reply that ends White's
// chances, or any other reply, gives false.
bool DoAllBlackRepliesAllowMateOrSafeCapture(TChessboard& board);
// Black to move: every legal reply is a rook or queen move to a square no other black figure
// protects and that, next to the black king, at least two white figures attack. True without a
// legal reply.
bool DoAllBlackRepliesLoseHeavyFigure(TChessboard& board);
