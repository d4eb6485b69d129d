// Tests of white figures on a line and of the black queen's answer to White's last move, used by the
// reach and hanging-figure tests of the move preparation.
#pragma once
#include "core/Chessboard.h"

// Every figure strictly between the two fields stays where it is: no white figure but the king could
// move away, and no black figure could be taken off the line.
bool AreWhiteFiguresOnLineImmobile(const TChessboard& board, int file1, int rank1, int file2, int rank2);
// A black queen can take the figure White has just moved, or stands on a line through the field it
// came from with a white slider of that line's kind beyond it.
bool IsBlackQueenFacingLastWhiteMove(const TChessboard& board);
