// The one rule for the squares of White's officers that the board tracks (FigureFieldsValid): at most one
// queen, two rooks, two knights and two bishops of opposite square colours. A further figure of a kind
// (after a promotion, or in a set-up position) ends the tracking until RebuildWhiteFigureFields or
// RecomputeFromSquares; the counters always count.
#pragma once
#include "core/Chessboard.h"

// Counts a white officer of `type` (FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT) that has arrived on `square`.
// A third rook, knight or bishop, a second queen, or a second bishop on the colour of the first ends the
// tracking here rather than being counted beside a tracking left on: the attack tests read only the tracked
// squares while the tracking is on, so a figure without a square of its own would be missed by them (a check
// by the third rook, say, read as no check) until the next RecomputeFromSquares. The rule is the one of the
// whole board's tracking: on only while every officer has its tracked square.
// Two bishops of one colour end it too, though both have a slot. The board's rule for the tracking is that it
// is on with two bishops only when they stand on both colours, and RecomputeFromSquares and the black move
// maker (through AreWhiteBishopsOfDifferentColours) keep to it; a few set-up steps would leave it on over two
// bishops of one colour. Kept on there, the readers that take the tracking with two bishops as the pair on both
// colours would answer wrongly (the heuristic choice's corner rule for the bishop on the long diagonal would
// count a colour that no bishop covers), and a position built square by square would be judged otherwise than
// the same position recomputed or reached by a move.
inline void TrackNewWhiteFigure(TChessboard& b, u8 type, int square)
{
    const i8 sq = (i8)square;
    switch (type) {
    case FT_KNIGHT:
        if (b.FigureFieldsValid) {
            if (b.WhiteKnights >= 2) b.FigureFieldsValid = 0;
            else b.WhiteKnightFields[b.WhiteKnights] = sq;
        }
        ++b.WhiteKnights;
        break;
    case FT_ROOK:
        if (b.FigureFieldsValid) {
            if (b.WhiteRooks >= 2) b.FigureFieldsValid = 0;
            else b.WhiteRookFields[b.WhiteRooks] = sq;
        }
        ++b.WhiteRooks;
        break;
    case FT_BISHOP:
        if (b.FigureFieldsValid) {
            if (b.WhiteBishops >= 2) b.FigureFieldsValid = 0;
            else if (b.WhiteBishops == 1 && SquareColour(b.WhiteBishopFields[0]) == SquareColour(square)) b.FigureFieldsValid = 0;
            else b.WhiteBishopFields[b.WhiteBishops] = sq;
        }
        ++b.WhiteBishops;
        break;
    case FT_QUEEN:
        if (b.FigureFieldsValid) {
            if (b.WhiteQueens >= 1) b.FigureFieldsValid = 0;
            else b.WhiteQueenField = sq;
        }
        ++b.WhiteQueens;
        break;
    default: break;
    }
}

// The officers on the board fit the tracked slots (the rule above, for a whole position).
inline bool AreWhiteFiguresTrackable(const TChessboard& b)
{
    return b.WhiteQueens < 2 && b.WhiteRooks < 3 && b.WhiteBishops < 3 && b.WhiteKnights < 3 && b.AreWhiteBishopsOfDifferentColours();
}
