// Checks that Black cannot answer by taking the checking figure, and look-aheads after one given black
// reply. Moves are made in the ply stack's slots; the board given is not changed.
#pragma once
#include "core/Chessboard.h"

// Among the moves handed over in the ply stack (HandedOverCount, HandedOverMoves: the caller stores the
// node's own list there before the call), a legal check whose moved figure Black cannot take. A king step
// is tried only when it uncovers a white slider's line to the black king. With Black to move (not in
// check) asked after a black pass; with Black in check false.
bool HasWhiteSafeCheckingMove(TChessboard& board);
// Black to move: after the black move, the white figure on `field` can give a check that Black cannot
// answer by taking it (false when the move took the figure).
bool CanWhiteFigureGiveSafeCheckAfterBlackMove(TChessboard& board, u8 field, TMove move);
// Black to move: after the black move, White mates within two moves.
bool HasWhiteMateInTwoAfterBlackMove(TChessboard& board, TMove move);
// After a White check (Black to move): the checker cannot be taken, Black can only move the king, and each
// king move that does not go nearer the edge still allows a mate in four (a mate counts too).
bool DoesCheckDriveBlackKingToEdge(TChessboard& board);
