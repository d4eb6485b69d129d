// Whether Black has counterplay left after White's move in the short searches that drive a white
// queen against Black's rook and pawns, and whether a black pawn can come to attack a square.
#pragma once
#include "core/Chessboard.h"

// Black to move: Black's counterplay is over (mated, its rook or queen lost to every reply, or no
// pawn promotion and no loose white queen to play for). Children go to the ply stack's slots.
bool IsBlackCounterplayStopped(TChessboard& board);
// Black to move: after every legal reply White can safely go to the rook's square (the rook's new
// square when the reply moves it). With no legal reply: true exactly when Black is in check.
bool CanWhiteWinBlackRookAfterAnyReply(TChessboard& board, int rookField);
// A black pawn on a neighbouring file can step (one or, from its first rank, two squares) to a
// square from which it attacks `field`, the pawn not pinned for the step.
bool CanBlackPawnComeToAttackField(const TChessboard& board, int field);
