// The arithmetic of the root analysis's answer counts: how the count of one evaluated root move becomes its
// key in the root order and in the list of quiet moves the heuristic choice reads.
#pragma once
#include "core/Types.h"

// With a white queen or rook on the board: every escape that is no safe promotion weighs four, less one
// per escaping king move; the safe promotions keep their weight of one. The difference is taken in 8 bits.
inline int ScaleAnswerCountByHeavyFigures(int n, u8 safePromotions, u8 kingEscapes)
{
    return (int)(u8)(n - safePromotions) * 4 - kingEscapes + safePromotions;
}

// The key of the root order: the count and the weight of the figure at risk, divided by five when the
// evaluation asks for it (truncated toward zero, so a refused move, -1, then lands under 0).
inline int RootAnswerKey(int n, int extra, bool divideByFive) { return divideByFive ? (extra + n) / 5 : extra + n; }

// The count a quiet move is listed under for the heuristic choice: three quarters of Black's legal replies
// come off (truncated).
inline int QuietAnswerCount(int n, u8 legalReplies) { return legalReplies ? n - (3 * legalReplies) / 4 : n; }
