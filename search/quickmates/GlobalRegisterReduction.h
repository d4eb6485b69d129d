// Reduction of a position to one of the global register: harmless black pawns are taken off and the
// register is asked about what is left; and two tests of the closing material rules.
#pragma once
#include "core/Chessboard.h"

// Takes the harmless black pawns off the board (the caller restores it) and answers whether the position
// left is in the global register without a mate within the plies left (+2): a reduction that can be pruned.
bool IsReducibleToGlobalRegisterPosition(TChessboard& board);
// White to move: some White move that gives no check leaves Black without a legal move.
bool CanWhiteStalemateBlack(TChessboard& board);
// The first black rook is safe from White's bishops and knights: not next to its king, not attacked, off
// the king's diagonals, and out of the knight-fork patterns.
bool IsBlackRookSafeFromWhiteMinors(const TChessboard& board);
