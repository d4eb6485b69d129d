// White's candidate moves of the FindForcedMate passes by threat level, and the threat tests and
// appenders the levels are built from. Every list is a candidate list (search/predicates/CandidateListAppend.h):
// room for CandidateListCapacity moves, no move twice.
#pragma once
#include "core/Chessboard.h"

// The candidates of one threat level (0-9) and heuristics group (true: heuristics verified); the
// threat flag matters to levels 1 and 2 only. Starts from an empty list; returns the count.
template <int Level, bool Group>
u8 GenerateFFMCandidates(TChessboard& board, TMove* list, u8 threatFlag = 0);
// The generator of a level known at run time: levels 10-12 act as 9, above 12 the list stays empty (0).
template <bool Group>
u8 SelectFFMCandidateGenerator(TChessboard& board, u8 level, TMove* list, u8 threatFlag = 0);

// After-pass threat tests on a position after a White move (Black to move).
bool HasMateThreatWithinRemainingPlies(TChessboard& board);
bool IsMateThreatWithMakeMoveAfterBlackPass(TChessboard& board);
bool IsMateInTwoExtendedThreatAfterBlackPass(TChessboard& board);
bool IsMateInThreeThreatAfterBlackPass(TChessboard& board);
bool IsNinePlyMateThreatAfterBlackPass(TChessboard& board);
// Every Black move (Black to move) is answered by a legal White move after which `Test` holds.
template <bool (*Test)(TChessboard&)>
bool CanWhiteRenewThreatAfterEveryBlackMove(TChessboard& board);

// Threat-candidate appenders: (board, count, list) returning the new count.
u8 AppendSafeCaptureCandidates(TChessboard& board, u8 count, TMove* list);
u8 AppendPawnPushThreatCandidates(TChessboard& board, u8 count, TMove* list);
u8 AppendSafeBishopCandidates(TChessboard& board, u8 count, TMove* list);
u8 AppendBlackQueenCaptureCandidates(TChessboard& board, u8 count, TMove* list);
template <bool Group>
u8 AppendFFMThreatCandidates(TChessboard& board, u8 count, TMove* list);
template <int Level, bool Group>
u8 AppendFFMThreatCandidatesForLevel(TChessboard& board, u8 count, TMove* list);
