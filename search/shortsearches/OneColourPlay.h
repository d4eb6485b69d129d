// The proof that a black bishop of the other square colour can leave the board: with it gone, the
// search plays on one square colour only (SH_ONECOLORPLAYPOSSIBLE). The callers ask, in this order:
// HasBlackBishopEnoughMoves, IsBlackBishopSeparableFromKing, the white king on the white bishop's
// colour, DoWhiteKnightsHaveFreeApproachToBlackKing, ArePawnsFixedForOneColourPlay, every white knight
// on that colour, DoWhiteKnightsGuardFieldsNearBlackKing. (The last four are declared in
// PositionPredicateServices.h.)
#pragma once
#include "core/Chessboard.h"

// Squares from which a knight on N goes on towards the square T: up to two (file, rank) pairs.
struct TKnightApproachFields {
    u8 Count = 0;
    u8 Squares[2][2] = {};  // (file, rank)
};
TKnightApproachFields GetKnightApproachFields(int knightSquare, int targetSquare);

// Black has no pawns, or the black bishop on the square has at least five moves.
bool HasBlackBishopEnoughMoves(const TChessboard& board, int field);
