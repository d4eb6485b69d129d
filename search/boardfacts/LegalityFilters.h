// Cutting pseudo-legal move lists down to legal moves, White's en-passant exposure and the
// castling and en-passant rights of a position. Filters compact the list in place, keep the
// order and return the count.
#pragma once
#include "core/Chessboard.h"

u8 KeepLegalBlackMoves(const TChessboard& board, TMove* moves, int count);
u8 KeepLegalWhiteMoves(const TChessboard& board, TMove* moves, int count);
// Pin test only (no king, castling, check or en-passant tests), unless SH_SINGLEQUEENMATE is set.
u8 KeepUnpinnedWhiteMoves(const TChessboard& board, TMove* moves, int count);
// Drops moves of white figures pinned to their king that leave the pin line; king moves and check
// are not examined (the full filter under SH_SINGLEQUEENMATE).
u8 DropPinnedWhiteFigureMoves(const TChessboard& board, TMove* moves, int count);
// Removing both pawns of the en-passant capture opens a line from a black slider to the white king.
bool DoesWhiteEnPassantExposeKing(const TChessboard& board, const TMove& move);
// Neither side may castle and no en-passant capture is open.
bool HasNoCastlingOrEnPassantRights(const TChessboard& board);
// The last move was a two-square pawn step beside a pawn of the other colour, and the side to move is not in
// check or only from that pawn (false on a board without a parent).
bool IsEnPassantCaptureOpen(const TChessboard& board);
// For each side whose king stands on its square with a rook on a corner, the castling that the placement
// suggests is the one the line of play still allows (a rook that left its corner and came back differs).
bool DoesCastlingPlacementMatchLineOfPlay(const TChessboard& board);
// The black figure on (x, y) may go to (tx, ty) as far as a pin to its king goes: off the king's
// lines, on an edge line it does not share with the king (any edge when the king's edge mode is
// set), along the line through the king, or not pinned at all.
bool MayBlackFigureMove(const TChessboard& board, int x, int y, int tx, int ty);
