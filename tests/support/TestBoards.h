// Boards for the rule and notation tests, set up from a FEN placement without going through any reader,
// and squares by name.
#pragma once
#include <cstring>
#include <string>

#include "core/Chessboard.h"

inline constexpr u8 Sq(const char* name) { return (u8)((name[0] - 'a') + 8 * (name[1] - '1')); }

// A plain board (no ply stack, no parent) with the squares of the placement; derived fields not computed.
inline TChessboard BoardFromPlacement(const std::string& placement)
{
    TChessboard board;
    std::memset(static_cast<void*>(&board), 0, sizeof board);
    board.InitEmpty(false);
    int file = 0, rank = 7;
    for (char c : placement) {
        if (c == '/') { file = 0; --rank; continue; }
        if (c >= '1' && c <= '8') { file += c - '0'; continue; }
        board.Fields[MakeSquare(file++, rank)] = FigureCodeByLetter[(u8)c];
    }
    return board;
}
