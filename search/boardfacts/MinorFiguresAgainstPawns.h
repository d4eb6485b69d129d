// Can Black's last minor figure catch a white passed pawn, and do White's two rooks hold the black
// king against the edge: the searches behind White's move preparation in those endings.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The knight on `jump` stands where the pawn, about to enter (targetFile, targetRank), cannot pass it.
bool IsKnightSquareStoppingPawn(const TChessboard& board, int jump, int targetFile, int targetRank);
// The black knight on `knight` reaches a stopping square by safe jumps that never move away from the
// target, the pawn advancing one rank per jump.
bool CanBlackKnightStopWhitePawn(const TChessboard& board, int knight, int targetFile, int targetRank);
// One level deeper: the knight stands on `jump`, having come from `previous`.
bool CanBlackKnightStopWhitePawnFrom(const TChessboard& board, int jump, int targetFile, int targetRank, int previous);
// Breadth-first bishop moves from the frontier over `distances` (255 = not reached); squares where
// White wins the bishop get their count but are not expanded. The bishop on `bishop` is the mover.
// "White wins the bishop" is the bishop, moved to the square, won there by a cheaper attacker or an
// undefended one (`CanWhiteWinFigureMovedToField`), or the white king at most one step away with Black
// not defending the square once the bishop has left.
void SpreadBlackBishopDistances(const TChessboard& board, u8* distances, TFieldList<64>& frontier, int bishop);
// White rooks (0 to 2) that cut the black king off along a line next to it or through it, with the
// minor figures of both sides looked through.
u8 CountWhiteRooksCuttingOffBlackKing(const TChessboard& board);
