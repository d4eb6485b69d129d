// Can the side to move give check with its next move? Answered straight from the board, without
// generating or making moves, for the reply filters and the heuristics. The tests find every real
// check; in a few places (a knight's checking square taken by its own man or the knight pinned, the
// eighth-rank castling rule, a pawn promotion that would be illegal for a reason other than a pin)
// they answer true for a move that would not really check or would not be legal.
#pragma once
#include "core/Chessboard.h"

// Black, to move, has a move that gives check (in check: one that also parries it).
bool CanBlackGiveCheck(const TChessboard& board);
bool CanWhiteGiveCheck(const TChessboard& board);
bool CanBlackGiveCheckOutOfCheck(const TChessboard& board);
bool CanWhiteGiveCheckOutOfCheck(const TChessboard& board);
// The queen on `field` can move to a square that sees the other king, its pin allowing.
bool CanBlackQueenGiveCheck(const TChessboard& board, int field);
bool CanWhiteQueenGiveCheck(const TChessboard& board, int field);
// The en-passant capture by the pawn on (file, rank) opens a line from a slider of its side to the
// other king (the capture made on a copy).
bool DoesBlackEnPassantDiscoverCheck(const TChessboard& board, int file, int rank);
bool DoesWhiteEnPassantDiscoverCheck(const TChessboard& board, int file, int rank);
// A white pawn can check by a capture, a push or a double step (en passant not looked at).
bool CanWhitePawnGiveCheck(const TChessboard& board);
// A white knight, or a bishop on the black king's file or rank, or a rook on its diagonal, masks a
// white slider aimed at the black king (whether it can move is not examined).
bool CanWhiteGiveDiscoveredCheck(const TChessboard& board);
