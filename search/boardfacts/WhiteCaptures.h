// White's captures by figure, and White's moves onto one square (with or without the legality
// tests). Every generator writes from, to and promotion (the sort key is left as it was) into the
// caller's array and returns the count; promotions come as queen, rook, bishop, knight.
#pragma once
#include "core/Chessboard.h"

// Pseudo-legal captures of the white figure on the square (no pin or king-safety test, except that
// a pawn answers a check with the captures of GenerateWhitePawnCapturesInCheck); 0 for other codes.
u8 GenerateWhiteFigureCaptures(const TChessboard& board, int square, TMove* out);
u8 GenerateWhiteKingCaptures(const TChessboard& board, int file, int rank, TMove* out);
u8 GenerateWhitePawnCaptures(const TChessboard& board, int file, int rank, TMove* out);
u8 GenerateRookLineCaptures(const TChessboard& board, int square, TMove* out);
u8 GenerateBishopDiagonalCaptures(const TChessboard& board, int square, TMove* out);
u8 GenerateKnightCaptures(const TChessboard& board, int file, int rank, TMove* out);
// The captures of one white pawn while the white king is in check: the checker (unless double
// check), or the checking pawn en passant, each when the pin rule allows it.
u8 GenerateWhitePawnCapturesInCheck(const TChessboard& board, int file, int rank, TMove* out);

// The legal white moves ending on the square (empty or holding a black figure other than the king);
// castling is not among them. Room for 32 moves is enough.
u8 CollectWhiteLegalMovesToField(const TChessboard& board, int target, TMove* out);
// The same candidates with only the check taken into account: pins are not tested, the king's step
// is written whenever the king stands next to the square, en passant without a test.
u8 CollectWhiteFigureLegalTargets(const TChessboard& board, int target, TMove* out);
