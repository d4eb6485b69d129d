// Boards without a ply stack for the table tests of single-board predicates: the squares of a FEN's
// placement with the derived fields computed, and the side to move by its colour letter.
#pragma once
#include <string>

#include "tests/support/TestBoards.h"

inline TChessboard PlainBoard(const std::string& fen)
{
    const size_t space = fen.find(' ');
    TChessboard board = BoardFromPlacement(fen.substr(0, space));
    board.RecomputeFromSquares(false);
    board.PliesLeft = (space != std::string::npos && fen.compare(space, 2, " b") == 0) ? 2 : 3;
    return board;
}
