// King-zone counts that the choice of the edge heuristics reads: black rooks around the white king, black
// pawns next to the black king, and the black king's neighbours on the lines of white rooks. None changes
// the board.
#pragma once
#include "core/Chessboard.h"

// Distinct black rooks that attack a neighbour field of the white king (x-ray attacks included).
u8 CountBlackRooksGuardingWhiteKingNeighbours(const TChessboard& board);
// Neighbour fields of the black king from which a straight line meets a white rook as its first unit.
u8 CountBlackKingNeighboursOnWhiteRookLines(const TChessboard& board);
// Black pawns in the 3x3 square around the black king.
u8 CountBlackPawnsNextToBlackKing(const TChessboard& board);
