// Boards with a figure lifted off, for the counts that look through its square.
#pragma once
#include "core/Chessboard.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// Empties `square` of the board (a copy the caller owns). The sixteen squares around it are written back
// as one: the square sets read right after it take the sixteen squares whole, and a lone byte written
// into them would hold those reads up until it reached memory.
inline void LiftFigureOff(TChessboard& board, int square)
{
#if defined(__SSE2__) || defined(_M_X64)
    u8* const chunk = board.Fields + (square & ~15);
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i hit = _mm_cmpeq_epi8(index, _mm_set1_epi8((char)(square & 15)));
    const __m128i squares = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk), _mm_andnot_si128(hit, squares));
#else
    board.Fields[square] = EMPTY;
#endif
}

// A copy of the board with the black king lifted off its square (the board itself when it has none).
inline TChessboard WithBlackKingLiftedOff(const TChessboard& board)
{
    TChessboard copy = board;
    if (board.BlackKingFile >= 0) LiftFigureOff(copy, board.BlackKingSquare());
    return copy;
}
