#include "search/movepreparation/WhiteMoveStaticScoring.h"

// Stand-in: keeps the order it is given and drops nothing (the static position rules are not built yet).
u8 ScoreWhiteMovesStatically(TChessboard&, u8 count, TMove*) { return count; }

// Stand-in: always reports a hanging figure (the king's square), so no look-ahead keeps a move on that ground.
u8 FindHangingWhiteFigure(TChessboard& board, u8) { return board.WhiteKingSquare(); }
