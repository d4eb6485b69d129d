// The quicker-mate analysis of a White-to-move position inside the search (FindQuickerMateWithAdditionalMoves,
// declared with the search nodes' other predicates in search/shortsearches/PositionPredicateServices.h) and the
// small probes it is made of.
//
// Every "true" of these routines is a mate proved within the board's plies: by the core search at a lower
// depth, or by White moves made on copies whose every legal Black reply is met by such a search.
#pragma once
#include "core/Chessboard.h"

// White plays `move` (on the board's child slot): true when it is legal and every legal Black reply is
// mated by DeepeningSearch<13>, or Black has no legal reply and is in check. In one-colour mode a move after
// which Black is not in check gives false: Black's pass is no reply this test plays.
bool DoesWhiteMoveForceMateWithin13Plies(TChessboard& board, TMove move);
// With the kings at most three squares apart: a white king step to two squares from the black king on its
// file or rank that passes DoesWhiteMoveForceMateWithin13Plies.
bool HasWhiteKingOppositionMoveForcingMate(TChessboard& board);
// The square between the kings when they stand two squares apart on a file or a rank; else 0.
u8 GetSquareBetweenKingsInOpposition(const TChessboard& board);
// The queen promotions of the white pawn on `square` (7th rank): the push, then the captures towards the
// a-file and towards the h-file, each left out when it does not answer a check or leaves a pin line.
// Writes at most 3 moves; returns their number.
u8 GenerateWhitePawnQueenPromotions(const TChessboard& board, TMove* out, int square);
