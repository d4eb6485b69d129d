// Two small board questions: whether a figure that an attacker list marks as pinned may still take on a
// square, and whether a White move keeps every promotion square of Black's second-rank pawns guarded.
// Whether one of White's queens has a safe move is CanSomeWhiteQueenMoveSafely
// (search/probes/WhiteSafeChecks.h).
#pragma once
#include "core/Chessboard.h"

// The figure on `from` stands on an open line to its own king (the black king for an empty square) and
// `from` and `to` share an open line. Whether `to` lies on the pin line is not asked.
bool CanPinnedFigureReachField(const TChessboard& board, int from, int to);
// The White move from -> to keeps each promotion square of a black second-rank pawn that only the moving
// figure guards guarded, or gives check. The move is simulated on the board and undone before returning.
bool DoesWhiteMoveKeepPromotionGuard(TChessboard& board, int from, int to);
