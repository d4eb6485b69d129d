// Sort keys of White's move list: ordering, clamping and runs of equal keys.
#pragma once
#include "core/Types.h"

// A computed evaluator score as a key: 0 (forced) to 253 (tried last of the scored moves). Scores
// out of range are clamped, never wrapped: a wrapped -1 would read as 255, the key of a rejected move.
u8 ClampEvaluatorKey(int score);
// Ascending by unsigned key; equal keys keep their order, so every build sorts alike.
void SortMovesByUnsignedKey(TMove* moves, int count);
void SortMovesBySignedKey(TMove* moves, int count);
// 1 when count < 2; else the length of the longest run of neighbouring moves with equal keys.
int GetLongestEqualSortKeyRun(const TMove* moves, int count);
// 1 when count < 2; else how many leading moves share the first move's key.
int GetLeadingEqualSortKeyRun(const TMove* moves, int count);
