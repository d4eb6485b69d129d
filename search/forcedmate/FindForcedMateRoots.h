// The root of one FindForcedMate pass: one instance per threat level (0-9), heuristics group (1 yes,
// 0 no, 255 partially) and moves-log option.
#pragma once
#include "core/Chessboard.h"

// (board, depth): true when the pass proves mate with the ply stack's kept move as the first move.
template <int ThreatLevel, int HeuristicsGroup, bool LogMoves>
bool FindForcedMateRoot(TChessboard& board, i16 depth);
