// What happens when the side to move does nothing: passes made on a copy in the thread's ply stack
// (the board's child slot), and the questions asked of the position after them: does White then
// mate in one or two, and does Black keep a safe move. The given board is never changed; the child
// slot (and for the mate-in-two threat the child's own slot) is overwritten.
#pragma once
#include "core/Chessboard.h"

// Turns `child` (a copy of a White-to-move parent, Parent set) into the position after a white pass;
// false, with the child unchanged, when the white king stands in check in the parent.
bool MakeWhitePassMove(TChessboard& child);
// White mates in one after a black pass. Callers make sure Black is not in check.
bool TestMateThreatAfterBlackPass(TChessboard& board);
// The same, false at once when Black is in check.
bool IsMateThreatAfterBlackPass(TChessboard& board);
// White mates in one or two after a black pass (the two-move test never looks deeper than three plies).
bool IsMateInTwoThreatAfterBlackPass(TChessboard& board);
// Black (after a white pass when White is to move) has a safe move; with allowPawnPushes false a
// pawn's quiet moves do not count.
bool HasBlackSafeMove(TChessboard& board, bool allowPawnPushes = true);
// The black figure on the square has a legal move after which it is not left hanging, the lone black
// queen does not stand exposed, and White has no mate in one (or after which White can no longer mate).
bool HasBlackFigureOnFieldSafeMove(TChessboard& board, int square, bool skipPawnPushes);
// Black is to move after White passed while in check (the checking figure may simply stay).
bool IsInPassMode(const TChessboard& board);
// Makes the white pass on a copy of `board` in its child slot (also while the white king is in check)
// and returns the child.
TChessboard& MakeWhitePassChild(TChessboard& board);
// Makes a black pass on a copy of `board` in its child slot and returns the child; null when Black
// is in check or fewer than two plies are left.
TChessboard* MakeBlackPassChild(TChessboard& board);
