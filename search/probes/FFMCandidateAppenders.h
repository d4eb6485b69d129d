// Candidate appenders of the FindForcedMate passes that the generators by threat level call besides
// their threat appender: exception moves, captures near the black king and of a lone black queen, pawn
// runs after White has taken a queen, and the first-found forms of the costly appenders.
//
// Each takes the board (White to move), the count and a candidate list (search/searchstate/CandidateListAppend.h),
// writes only behind the entries it was given, never appends a move the list holds (except the first-found
// form of the safe-bishop appender, which compares with nothing, as its counterpart), never passes
// CandidateListCapacity, and returns the new count. Trial moves go into the ply stack's child slots; the
// board itself is as it was.
#pragma once
#include "core/Chessboard.h"

// Checks, captures that unmask a white slider against the black king, moves after which White threatens
// mate (in one, or in two for a capture Black cannot take back with White's heavy pieces about), and
// squeezing moves of a White ahead in material that leave the black king no more free fields than the
// capture allows. With White in check only its check evasions are tried.
u8 AppendFFMExceptionCandidates(TChessboard& board, u8 count, TMove* list);

// White's captures of undefended black officers near the black king that take part in its defence (rooks
// and queens within three steps, bishops and knights within two), as the listing onto a square gives them:
// pseudo-legal, the lists they join make every move before trying it. A figure that has just arrived
// counts only with at least 5 plies left, and then only captures after which White threatens the
// extended mate in two.
u8 AppendCapturesNearBlackKing(TChessboard& board, u8 count, TMove* list);
// Every White move onto the square of Black's only queen when Black has no rook, as the listing onto a
// square gives them (pseudo-legal: the lists they join make every move before trying it).
u8 AppendCapturesOfLoneBlackQueen(TChessboard& board, u8 count, TMove* list);
// The two appenders above under the names the existence questions of the reply filters call them by: the
// same lists.
u8 AppendCapturesNearBlackKingForReplyFilter(TChessboard& board, u8 count, TMove* list);
u8 AppendCapturesOfLoneBlackQueenForReplyFilter(TChessboard& board, u8 count, TMove* list);
// Pawn runs after White's previous move took a queen: promotions from the seventh rank and steps to the
// seventh rank with a free, unguarded promotion square, kept when White can renew the threat of the
// level (3-9) after every Black reply. Nothing with fewer than 4 plies left.
template <int Level>
u8 AppendPawnAdvancesAfterQueenCapture(TChessboard& board, u8 count, TMove* list);

// First-found forms: the same moves in the same order as their full counterparts, stopping at the first
// one the counterpart would append (count + 1), or the count unchanged when there is none.
u8 FindFirstFFMExceptionCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstMoveRestrictingBlack(TChessboard& board, u8 count, TMove* list);
u8 FindFirstSafeCaptureCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstPawnPushThreatCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstSafeBishopCandidate(TChessboard& board, u8 count, TMove* list);
u8 FindFirstBlackQueenCaptureCandidate(TChessboard& board, u8 count, TMove* list);
template <bool Group>
u8 FindFirstFFMThreatCandidate(TChessboard& board, u8 count, TMove* list);
// Levels 4, 5, 7, 8 and 9.
template <int Level, bool Group>
u8 FindFirstFFMThreatCandidateForLevel(TChessboard& board, u8 count, TMove* list);
