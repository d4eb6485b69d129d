// Small AND-OR look-aheads: can White win material by force within a few plies, with Black's
// immediate counter-chances (a capture, a promotion) subtracted; and those two counter-chances. The
// depth is in plies (odd: White to move, as the board's side to move must be); the threshold and the
// balance (material White has won so far on the line) in figure values. Moves are made on copies in
// the thread's ply stack; the given board is never changed.
#pragma once
#include "core/Chessboard.h"

// Success also needs the ply stack's MaterialSearchLeafTest (when one is installed) to hold.
bool CanWinMaterialWithinDepth(TChessboard& board, u8 depth, i16 threshold, i16 balance);
// Success needs Black left without knight, bishop, rook and queen.
bool CanWinMaterialLeavingBlackWithoutOfficers(TChessboard& board, u8 depth, i16 threshold, i16 balance);
// Success needs the last White move itself to win more than a pawn; after such a capture the gain
// must be kept (CanKeepMaterialGainWithinDepth).
bool CanWinMaterialByCaptureWithinDepth(TChessboard& board, u8 depth, i16 threshold, i16 balance);
// White's nodes succeed as soon as the balance, less Black's counter-threat, reaches the threshold.
bool CanKeepMaterialGainWithinDepth(TChessboard& board, u8 depth, i16 threshold, i16 balance);

// The most valuable white figure Black can take at once (0: none).
u8 GetValueBlackCanCapture(const TChessboard& board);
// The most Black gains by a pawn on the second rank running or taking onto the first (0: none).
u8 GetBestBlackPromotionGain(const TChessboard& board);
