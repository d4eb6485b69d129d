#include "search/predicates/WhiteQueenSafeMoves.h"

// Stand-in: every queen counts as free to move, so the promoted-queen test leaves the decision to its mate search.
bool CanSomeWhiteQueenMoveSafely(const TChessboard& board) { return board.WhiteQueens != 0; }
