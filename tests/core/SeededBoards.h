// Seeded boards for the core's tests: a small linear congruential generator (the same sequence on every
// machine and compiler) and the placing of random men on a board that holds its kings.
#pragma once
#include "core/Chessboard.h"

class TSeededRandom {
public:
    explicit TSeededRandom(u32 seed) : m_Seed(seed) {}
    // A number below n.
    u32 operator()(u32 n)
    {
        m_Seed = m_Seed * 1664525u + 1013904223u;
        return (m_Seed >> 8) % n;
    }

private:
    u32 m_Seed;
};

// Both kings on two seeded squares of an empty board; false (the board unchanged) when the squares are one.
inline bool PlaceSeededKings(TChessboard& b, TSeededRandom& next)
{
    const int whiteKing = (int)next(64), blackKing = (int)next(64);
    if (whiteKing == blackKing) return false;
    b.Fields[whiteKing] = WKING;
    b.Fields[blackKing] = BKING;
    return true;
}

// `tries` tries at placing a white or black man other than a king: a try that falls on an occupied square,
// or puts a pawn on the first or last rank, places nothing.
inline void PlaceSeededMen(TChessboard& b, TSeededRandom& next, int tries)
{
    static constexpr u8 Codes[] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN, BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};
    for (int i = 0; i < tries; ++i) {
        const int sq = (int)next(64);
        const u8 code = Codes[next(10)];
        if (b.Fields[sq] != EMPTY || (FigureType(code) == FT_PAWN && (SquareRank(sq) == 0 || SquareRank(sq) == 7))) continue;
        b.Fields[sq] = code;
    }
}
