// Every pseudo-legal move of one side as the search nodes generate it: the check evasions when that
// side's king is in check, else the moves of each of its figures, squares a1 to h8.
#pragma once
#include "core/Chessboard.h"

// `out` needs room for MaxMovesPerPosition moves.
u8 GenerateFullWhiteMoveList(const TChessboard& board, TMove* out);
u8 GenerateFullBlackMoveList(const TChessboard& board, TMove* out);

// Black's legal replies to the child (White has just moved) each leave a position `next` accepts (at least
// one reply), or there is none and Black is in check; `stalemate` is set when there is none out of check.
// The replies are played in the ply-stack slot below the child.
bool AreAllRepliesAnswered(TChessboard& child, bool (*next)(TChessboard&), bool& stalemate);
