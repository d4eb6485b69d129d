// The threat-candidate appenders of the forced-mate passes. Each looks at a position with White to
// move, tries White's moves one by one on a copy in the board's child slot (the board is never changed)
// and appends, in generation order, the moves that create a threat by its rules. All take the board,
// the count of moves already listed and the list, and return the new count: a listed move is not
// appended again, except by AppendSafeBishopCandidates, and the list stops at 255 moves (see
// search/searchstate/CandidateListAppend.h).
#pragma once
#include "core/Chessboard.h"

// The threat appender family. A move (White's figure moves a1 to h8, or the check evasions) is taken by
// the first rule that holds: it gives check; (group true only) Black has a single legal move; a capture
// that puts the capturing figure (not a pawn) between the black king and a white slider; the safe
// capture of a mobile black officer within three fields of the king while Black has at most four
// officers; the member's threat test (test A for such captures that White can afford, test B
// otherwise); the squeeze test.
//   AppendFFMThreatCandidates: A HasMateThreatWithinRemainingPlies, B IsMateInTwoExtendedThreatAfterBlackPass.
//   ...ForLevel<4>: A IsMateInTwoExtended..., B IsMateThreatWithMakeMove...; the officer capture only
//                   with a white queen or rook on the board.
//   ...ForLevel<5>: A IsMateInThreeThreatAfterBlackPass, B IsMateInTwoThreatAfterBlackPass.
//   ...ForLevel<7>: A HasMateThreatWithinRemainingPlies, B IsMateInThreeThreatAfterBlackPass.
//   ...ForLevel<8>: A and B HasMateThreatWithinRemainingPlies.
//   ...ForLevel<9>: A HasMateThreatWithinRemainingPlies, B IsNinePlyMateThreatAfterBlackPass.
template <bool bVerifyHeuristics>
u8 AppendFFMThreatCandidates(TChessboard& board, u8 count, TMove* list);
template <int Level, bool bVerifyHeuristics>
u8 AppendFFMThreatCandidatesForLevel(TChessboard& board, u8 count, TMove* list);

// Moves after which Black has exactly one defence against a quick mate while White threatens mate
// within the remaining plies, or that pass the squeeze test. Checks have no rule of their own.
u8 AppendFFMRootThreatCandidates(TChessboard& board, u8 count, TMove* list);

// With 2 plies or more: legal captures, giving no check, of a black queen or of the figure checking
// the white king.
u8 AppendBlackQueenCaptureCandidates(TChessboard& board, u8 count, TMove* list);
// With 2 plies or more: legal captures, giving no check, onto fields Black does not attack (pawn
// captures exempt), after which White threatens mate in one.
u8 AppendSafeCaptureCandidates(TChessboard& board, u8 count, TMove* list);
// With 2 plies or more: legal pawn moves onto empty fields after which White threatens mate in one.
u8 AppendPawnPushThreatCandidates(TChessboard& board, u8 count, TMove* list);
// With 2 plies or more: legal bishop moves, giving no check, onto empty fields Black does not attack,
// after which White threatens mate in one. The moves are not compared with the list: one already listed
// is appended again.
u8 AppendSafeBishopCandidates(TChessboard& board, u8 count, TMove* list);
