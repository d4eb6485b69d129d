// Two board questions of the evaluators that score White's candidate moves before the search sorts them:
// how many white rooks bear on the black king's zone, and a mate-in-two probe that shares its answer through
// the temporary register and leaves the mating move in the ply stack.
#pragma once
#include "core/Chessboard.h"

// White rooks that hold a line next to the black king: on or beside its file within two ranks, or with a
// free way along the file to the rank next to the king; the same for ranks. (Asked of positions without a
// white queen.)
u8 HasRookPairConfiguration(const TChessboard& board);
// White, to move, mates in at most two moves by plain play (a move after which Black is stalemated does
// not count). On a mate the ply stack's MateInOneMove holds White's first move. The answer goes into the
// temporary register at 3 plies only where it is a fact about the 64 squares: a long enough problem, no
// special heuristic that could have refused a move, a usable key, no call-back of the thread.
bool FindAndRecordWhiteMateInTwo(TChessboard& board);
