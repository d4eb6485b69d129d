// Short look-aheads of the defender reply filters on the board after a black reply: mate threats,
// Black's counter-mates and checks. Each plays real moves on board copies in the ply stack's slots
// and leaves the board it is given unchanged.
#pragma once
#include "core/Chessboard.h"

// (White to move) White mates in two, or has a move after which a black pass allows mate in one.
bool HasWhiteMateInTwoOrMateThreat(TChessboard& board);
// (Black to move) Black mates in two, found on a colour-swapped copy searched without heuristics.
// It touches no register, and answers false (nothing proved) wherever the copy could not mirror
// the line's castling and en-passant state.
bool HasBlackMateInTwoByMirror(TChessboard& board);
// (White to move) White has a move after which Black has no mate in two.
bool HasWhiteMoveAvoidingBlackMateInTwo(TChessboard& board);
// (White to move) White has a move after which every black reply leaves White able to go on: none
// mates White and none ends White's chances.
bool HasWhiteMoveStoppingBlackChecks(TChessboard& board);
// Black's checks (or replies that end White's chances) that White cannot answer by taking the
// checker; with countAll false only 0 or 1. With White to move, 1 when in check, else after a pass.
u8 CountBlackChecksNotAnsweredByCapture(TChessboard& board, bool countAll);
// Black survives White's checks for depth plies (odd with White to move): a small search over the white
// moves of the checking generator. A single check is set aside when the black king or another black figure
// takes the checker, and a check by another figure also when the black king can take the moved figure
// (next to the king, not covered once the king is lifted). Every other white move, a double check or a
// made move without check, is searched; Black fails when one of them leads to a Black node that fails. At
// depth 1 White fails Black when it has a safe check (ProbeWhiteMovesWithShortSearch). A Black node is safe
// without moves when not in check (stalemate), mated when in check, and safe when a reply ends White's
// mating chances (its make says so) or leads to safety.
bool IsBlackSafeFromShortMate(TChessboard& board, int depth);
