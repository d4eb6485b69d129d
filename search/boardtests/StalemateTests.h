// Positions in which Black has (almost) nothing left to move: stalemate, White's moves onto one field
// that all stalemate, the locked position in which the black king only shuttles between two fields,
// immobile black knights, and the pawn-chain tests of the heuristic choice.
#pragma once
#include "core/Chessboard.h"

// Black is not in check and has no legal move (read from the board's check field; the side to move
// is not tested).
bool IsBlackStalemated(const TChessboard& board);
// Every legal White move onto the field stalemates Black; true when White has no move there. The
// moves are made in the board's child slot.
bool DoAllWhiteMovesToFieldStalemate(TChessboard& board, u8 field);
// Pawns and minor figures locked, and the black king left one flight field from which it can only
// come back, while the white king still has a free field.
bool IsLockedPositionWithShuttlingBlackKing(const TChessboard& board);
// Every jump field of the black knight holds a black figure other than the king.
bool IsBlackKnightImmobile(const TChessboard& board, u8 file, u8 rank);
// Black pawns on the squares of the SH_DONTLETFIGUREUNBLOCK list, counted on the search root board.
u8 CountBlackPawnsInUnblockList(const TChessboard& board);
// The black king stands in a pawn chain: a white pawn below it with the white king behind that, white
// pawns beside it and black pawns diagonally above it, and no black pawn above it on its file (on the b
// and g files none on the edge file either, but the chain's own). The choice of the edge rule reads it as
// the black pawn box.
bool IsBlackKingLockedInPawnChain(const TChessboard& board);
