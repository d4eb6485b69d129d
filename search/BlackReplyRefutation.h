// Tests of Black's replies in the short queen-against-rook searches.
#pragma once
#include "core/Chessboard.h"

// The position after a black reply: true when the reply refutes White's plan.
bool IsBlackReplyRefutation(TChessboard& board);
// Scores and orders Black's `count` replies in their key byte; 255 when one refutes White's plan,
// else the number kept.
u8 ScoreAndSortBlackReplies(TChessboard& board, u8 count, TMove* list);
