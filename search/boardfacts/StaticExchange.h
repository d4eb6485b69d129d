// Captures judged without playing them: can the side not to move win the figure that the last move
// brought to its square, and which black figures of one kind may really take on a square.
#pragma once
#include "core/Chessboard.h"

// After a white move: Black wins the white figure on the last move's square.
bool StaticExchangeOfLastMove(const TChessboard& board);
// After a black move: White wins the black figure on the last move's square.
bool StaticExchangeOfLastBlackMove(const TChessboard& board);
// A black knight / bishop / rook / queen (queens do not count as bishops or rooks here) attacks the
// square and is not held by a pin for the capture.
bool IsFieldAttackedByFreeBlackKnight(const TChessboard& board, int file, int rank);
bool IsFieldAttackedByFreeBlackBishop(const TChessboard& board, int file, int rank);
bool IsFieldAttackedByFreeBlackRook(const TChessboard& board, int file, int rank);
bool IsFieldAttackedByFreeBlackQueen(const TChessboard& board, int file, int rank);
