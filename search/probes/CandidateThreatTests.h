// The threat tests of the forced-mate candidate appenders: questions about the position right after a
// White candidate move, with Black to move.
//
// After-pass threat tests: false when Black is in check; otherwise Black passes on a copy in the board's
// child slot (one ply fewer, the last move from and to the black king's square) and the answer is true
// when White then mates in one, else the member's deeper search on that copy. Their shallower siblings
// IsMateThreatAfterBlackPass and IsMateInTwoThreatAfterBlackPass are in search/shortsearches/PassProbes.h.
//
// None of them changes the position it is given; they overwrite the ply stack's slots at and below the
// position's plies, and the short mate searches read and fill the temporary register.
#pragma once
#include "core/Chessboard.h"

// After the pass White mates in one, or within four moves (three with fewer than 7 plies left).
bool HasMateThreatWithinRemainingPlies(TChessboard& board);
// After the pass White mates in one, also through the mate-in-one search that makes its moves.
bool IsMateThreatWithMakeMoveAfterBlackPass(TChessboard& board);
// After the pass White mates in one, or by the extended mate in two, which never sees more than 5 plies
// (a copy capped at 5 plies stands in for a longer position).
bool IsMateInTwoExtendedThreatAfterBlackPass(TChessboard& board);
// After the pass White mates in one or within three moves.
bool IsMateInThreeThreatAfterBlackPass(TChessboard& board);
// After the pass White mates in one, or the core search mates within min(9, plies left) plies.
bool IsNinePlyMateThreatAfterBlackPass(TChessboard& board);

// Every legal Black move can be met by a White move after which `Test` holds. False with 2 plies or
// fewer, when a Black move leaves White without a legal move or without a renewing move, or when a
// Black move makes the mate impossible; true when Black has no legal move. Black moves the move maker
// refuses count as met.
template <bool (*Test)(TChessboard&)>
bool CanWhiteRenewThreatAfterEveryBlackMove(TChessboard& board);

// Black has exactly one move that avoids a quick mate (mate in one, the extended mate in two capped at
// 5 plies, or a checks-only mate within 7 plies); that move is written to `defence`. False when there is
// none or more than one, and at once when a Black move leaves White unable to force mate. (The checks-
// only search's own single-defence counter, FindOnlyBlackDefence, counts only escapes from mate in one.)
bool FindOnlyBlackDefenceAgainstQuickMate(TChessboard& board, TMove& defence);
