// Every pseudo-legal move of one side as the search nodes generate it: the check evasions when that
// side's king is in check, else the moves of each of its figures, squares a1 to h8.
#pragma once
#include "core/Chessboard.h"

// `out` needs room for MaxMovesPerPosition moves.
u8 GenerateFullWhiteMoveList(const TChessboard& board, TMove* out);
u8 GenerateFullBlackMoveList(const TChessboard& board, TMove* out);
