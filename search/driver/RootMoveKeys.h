// The arithmetic of the root analysis's answer counts: how the count of one evaluated root move becomes its
// key in the root order and in the list of quiet moves the heuristic choice reads.
//
// The reply counters the root analysis reads from an evaluation record are four of the evaluator's counts:
// the escaping promotions, the escaping pawn moves, the escaping king steps to the edge and the replies that
// take the moved figure away from the black king. These are the counts the evaluator keeps for this analysis.
// Their neighbours in the record (the legal replies, the safe promotions, all king escapes, all captures of
// the moved figure) serve the move-list preparation only: read here, they would weigh a root move by what the
// analysis does not ask about.
#pragma once
#include "core/Types.h"
#include "search/shortsearches/WhiteMoveEvaluation.h"

// With a white queen or rook on the board: every escape that is no pawn move weighs four, less one per
// escaping king step to the edge; the escaping pawn moves keep their weight of one. The difference is taken
// in 8 bits.
inline int ScaleAnswerCountByHeavyFigures(int n, const TWhiteMoveEvaluation& r)
{
    return (int)(u8)(n - r.nEscapingPawnMoves) * 4 - r.nKingStepsToEdge + r.nEscapingPawnMoves;
}

// A hint that puts the move first: its escapes by kind are forgotten (the pawn moves, the king escapes and
// steps to the edge, the captures of the moved figure), so that the weighing above leaves its count at 0.
inline void ForgetEscapesByKind(TWhiteMoveEvaluation& r)
{
    r.nEscapingPawnMoves = r.nEscapingKingMoves = r.nKingStepsToEdge = r.nCapturesOfMovedFigure = 0;
}

// The counts that let a move of two or more escapes pass for an interception of two black lines: no more
// escapes than replies taking the moved figure away from the black king, and not as many as the pawn escapes.
inline bool MayInterceptBlackLines(int n, const TWhiteMoveEvaluation& r)
{
    return n <= r.nNonKingCapturesOfMovedFigure && n != r.nEscapingPawnMoves;
}

// The key of the root order: the count and the weight of the figure at risk, divided by five when the
// evaluation asks for it (truncated toward zero, so a refused move, -1, then lands under 0).
inline int RootAnswerKey(int n, int extra, bool divideByFive) { return divideByFive ? (extra + n) / 5 : extra + n; }

// The count a quiet move is listed under for the heuristic choice: three quarters of its escaping promotions
// come off (truncated).
inline int QuietAnswerCount(int n, const TWhiteMoveEvaluation& r)
{
    return r.nEscapingPromotions ? n - (3 * r.nEscapingPromotions) / 4 : n;
}
