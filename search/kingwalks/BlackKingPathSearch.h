// How many king steps the black king needs, over fields White does not attack, to stand next to a target
// field: a depth-first walk that tries the neighbours nearest the target first, refuses steps that cannot
// belong to a shortest path, and keeps two memos (attacked fields, lengths found) for the whole walk.
#pragma once
#include "core/Chessboard.h"

// Steps from `start` to a field next to `target` (at least 1), 255 when there is no such walk or the
// thread is stopped. `path` (64 bytes), when given, receives the start and each step: steps + 1 fields.
u8 FindBlackKingPathToField(const TChessboard& board, u8 start, u8 target, u8* path = nullptr);
// One step of the walk: `n` fields on the path so far, the last of them `current`. The memos hold -1 for
// unknown; attack 0/1, length 0 (no way from there) or the steps found. Steps from `current`, -1 none.
i8 FindBlackKingPathStep(const TChessboard& board, u8 n, u8* path, u8 current, u8 target, i8* attacked, i8* length);
