// The candidate sub-generators that the level generators of the forced-mate passes call besides the
// threat appenders: exception candidates, captures near the black king and of a lone black queen, pawn
// advances after White took a queen, and the first-found forms of the costly appenders, which stop at
// their first accepted move (used where only the existence of a candidate matters). All take the board,
// the count of moves already listed and the list, and return the new count.
#pragma once
#include "core/Chessboard.h"

u8 AppendFFMExceptionCandidates(TChessboard& board, u8 count, TMove* list);
u8 AppendCapturesNearBlackKing(TChessboard& board, u8 count, TMove* list);
u8 AppendCapturesOfLoneBlackQueen(TChessboard& board, u8 count, TMove* list);
// Level 3 to 9.
template <int Level>
u8 AppendPawnAdvancesAfterQueenCapture(TChessboard& board, u8 count, TMove* list);

u8 FindFirstSafeCaptureCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstPawnPushThreatCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstSafeBishopCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstBlackQueenCaptureCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstFFMExceptionCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstMoveRestrictingBlack(TChessboard& board, u8 count, TMove* list);
template <bool bVerifyHeuristics>
u8 FindFirstFFMThreatCandidate(TChessboard& board, u8 count, TMove* list);
// Level 4, 5, 7, 8 or 9.
template <int Level, bool bVerifyHeuristics>
u8 FindFirstFFMThreatCandidateForLevel(TChessboard& board, u8 count, TMove* list);
