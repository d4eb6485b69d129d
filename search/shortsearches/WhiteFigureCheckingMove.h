// Whether one white figure has a legal checking move, from a short list of candidates built by geometry
// (the squares from which it would attack the black king, castling onto the king's file, the moves that
// uncover a white slider's line) rather than from all of its moves.
#pragma once
#include "core/Chessboard.h"

// The white figure on `field` has a legal move, among its geometric candidates, that checks the black
// king. With Black to move (not in check) the question is asked after a black pass; with Black in check
// there is no pass and the answer is false. Moves are tried in the ply stack's slots.
bool CanWhiteFigureGiveCheck(TChessboard& board, u8 field);
