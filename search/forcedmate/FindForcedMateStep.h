// The FindForcedMate step: the recursive node of a FindForcedMate pass, White to move.
#pragma once
#include "core/Chessboard.h"

// (board, depth in full moves): true when White forces mate within the board's plies still to search,
// playing only the candidate moves of the threat level against the filtered Black replies.
template <int FFMThreatLevel, int VerifyHeuristics, bool LogMoves, bool bUseTemporaryRegister, bool bCapDepthAfterQueenMove,
          int LookForQuickerMateDepth>
bool FindForcedMateThreadLevel(TChessboard& board, u16 depth);
