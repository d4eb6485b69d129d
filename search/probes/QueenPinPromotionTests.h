// Three small board questions: whether one of White's queens has a safe move, whether a figure that an
// attacker list marks as pinned may still take on a square, and whether a White move keeps every
// promotion square of Black's second-rank pawns guarded.
#pragma once
#include "core/Chessboard.h"

// A white queen has a safe move (with Black to move: after a black pass; the checking queen, and every
// queen in a double check, left out). Child boards go into the ply stack.
bool CanSomeWhiteQueenMoveSafely(TChessboard& board);
// The figure on `from` stands on an open line to its own king (the black king for an empty square) and
// `from` and `to` share an open line. Whether `to` lies on the pin line is not asked.
bool CanPinnedFigureReachField(const TChessboard& board, int from, int to);
// The White move from -> to keeps each promotion square of a black second-rank pawn that only the moving
// figure guards guarded, or gives check. The move is simulated on the board and undone before returning.
bool DoesWhiteMoveKeepPromotionGuard(TChessboard& board, int from, int to);
