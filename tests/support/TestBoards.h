// Boards for the rule and notation tests, set up from a FEN placement without going through any reader,
// squares by name, and boards back as text for failure messages.
#pragma once
#include <cstring>
#include <string>

#include "core/Chessboard.h"

inline constexpr u8 Sq(const char* name) { return (u8)((name[0] - 'a') + 8 * (name[1] - '1')); }

inline std::string SquareName(int sq) { return std::string{(char)('a' + SquareFile(sq)), (char)('1' + SquareRank(sq))}; }

// The placement and the side to move ("... w"), as in FEN.
inline std::string FieldsText(const TChessboard& b)
{
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const u8 code = b.Fields[MakeSquare(file, rank)];
            if (code == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) text += (char)('0' + empty), empty = 0;
            text += (char)LetterByFigureCode[code];
        }
        if (empty) text += (char)('0' + empty);
        if (rank) text += '/';
    }
    return text + (b.IsWhiteToMove() ? " w" : " b");
}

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
