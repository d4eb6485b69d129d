/*
 * Each file's four men are written straight into the squares, both back ranks from one table, so
 * the two sides mirror each other.
 */
#include "core/GameStartPosition.h"

void SetUpGameStartPosition(TChessboard& board)
{
    static constexpr u8 kBackRank[8] = {FT_ROOK, FT_KNIGHT, FT_BISHOP, FT_QUEEN, FT_KING, FT_BISHOP, FT_KNIGHT, FT_ROOK};
    for (int file = 0; file < 8; ++file) {
        board.Fields[MakeSquare(file, 0)] = (u8)(FC_WHITE | kBackRank[file]);
        board.Fields[MakeSquare(file, 1)] = WPAWN;
        board.Fields[MakeSquare(file, 6)] = BPAWN;
        board.Fields[MakeSquare(file, 7)] = (u8)(FC_BLACK | kBackRank[file]);
    }
    // File 4 is the index of FT_KING in kBackRank; the two must agree.
    board.WhiteKingFile = 4;
    board.WhiteKingRank = 0;
    board.BlackKingFile = 4;
    board.BlackKingRank = 7;
    board.WhiteKingChecker = -1;
    board.BlackKingChecker = -1;
}
