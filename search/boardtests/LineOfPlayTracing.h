// Following a figure along the line of play: every board keeps its Parent and the move that made it
// (LastMove), so a figure's past and present squares are found by walking up that chain. Also the
// addition of a figure to the SH_DONTLETFIGUREUNBLOCK list, which traces the figure back to the root.
#pragma once
#include "core/Chessboard.h"

// The figure on `square` was a black pawn earlier in the line: promoted from one, or a black pawn that
// has moved in the line (one that has not moved answers false). Only the moves of the side that made
// the board's last move are followed, two plies at a time. On the search root the chain above it is
// followed only in the analysis of a later position (the problem's continuation analysis).
bool IsFigureFromBlackPawn(const TChessboard& board, int square);
// The walk behind it: the board on which the figure now on `square` stood as a black pawn and made its
// move, or null. The board's own last move is looked at first, then every second board above it, at
// most `maxSteps` of them (negative: no bound).
const TChessboard* FindBlackPawnMoveBoard(const TChessboard& board, int square, int maxSteps = -1);
// The same, except that a pawn move made right after White took a black queen, when Black's move
// before that was quiet, does not count.
bool TraceFigureToBlackPawnOrigin(const TChessboard& board, int square);
// The present square of the figure that stood on `square` when the line began below the topmost board
// (the move made on the topmost board is not applied), or 255 when it was taken in the line.
u8 TraceRootFigureSquare(const TChessboard& board, int square);
// Adds `square` to the SH_DONTLETFIGUREUNBLOCK list (switching the heuristic on) and recomputes
// HeurParams: the index of the new entry, or 255 when nothing was added.
u8 AddDontLetFigureUnblockSquare(TChessboard& board, int square);
