// The root of one FindForcedMate pass: one instance per threat level (0-9), heuristics group (1 yes,
// 0 no, 255 partially) and moves-log option.
#pragma once
#include "core/Chessboard.h"

// (board, depth): true when the pass proves mate with the ply stack's kept move as the first move. The
// depth is not read: the steps run with a depth that bounds nothing of its own.
template <int ThreatLevel, int HeuristicsGroup, bool LogMoves>
bool FindForcedMateRoot(TChessboard& board, i16 depth);

// Test hook, null in the product: called for every root answer 1 with the root board, the kept move and
// the depth in plies with which the root position entered the temporary register (0: not recorded).
extern void (*FindForcedMateRootAuditHook)(const TChessboard& root, const TMove& kept, u16 registerDepth);
