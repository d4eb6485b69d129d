// Small questions about the move that produced a position (where it came from and went to, the moves
// before it, what it took) and about the material left, for the special heuristics' position test.
#pragma once
#include "core/Chessboard.h"

// The mover goes straight back: this move undoes the same side's move two plies up.
bool DoesLastMoveUndoOwnPreviousMove(const TChessboard& board);
// The last move starts or ends on the black king's field of the thread's root board.
bool DoesLastMoveTouchRootBlackKingField(const TChessboard& board);
// The last move ends on the black king's field of the thread's root board.
bool DoesLastMoveEndOnRootBlackKingField(const TChessboard& board);
// After a black capture: White, not in check, retakes safely with a figure of the kind taken (a
// seventh-rank pawn matches every kind), the taken unit having stood near the black king.
bool CanWhiteRecaptureWithLikeFigure(const TChessboard& board);
// After a black capture on LastMove.To of a white unit that was frozen by a pin (true at once when the
// promoted-figure rules are strict, PromotedFiguresStrict): false when White can
// retake with two units, or with one that is not the king, or with the king on an undefended field.
bool CannotWhiteRecaptureOnTakenPinnedFigure(const TChessboard& board);
// The unit that just moved gives the only check, and White can take it (the king only when it is
// undefended).
bool CanWhiteCaptureCheckingFigure(TChessboard& board);
// Black king h7, white queen f7, pawn g7, the white king near g6, g8 empty, f7 and g7 not attacked by
// Black's figures; or the mirror on the a-file side.
bool MatchesQueenPawnCornerPattern(const TChessboard& board);
// The white king is in check from the black queen, which gave the last `checks` checks in a row.
bool HasBlackQueenGivenRepeatedChecks(const TChessboard& board, int checks);
// The run of queen checks both callers ask for: the position test of SH_DONTLETBLACKQUEENCHECKTWICE and the
// root test that decides whether the choice keeps that heuristic.
constexpr int BlackQueenCheckRun = 4;
// White wins the figure that just moved to LastMove.To.
bool CanWhiteWinLastMovedFigure(const TChessboard& board);
// 1 when Black has an officer that is not a promotion of Black's latest move (at the search root any
// officer counts), else 0.
u8 HasBlackFigureOtherThanFreshPromotion(const TChessboard& board);
// In a lone-queen or lone-pawn ending for White, against black queen and pawns: the black king has
// little room (true), or the test does not apply (true).
bool IsBlackKingConfinedInQueenOrPawnEnding(const TChessboard& board);
// With at most one black officer and at least one white officer, White holds the field (attacked by White,
// not by Black) and a white pawn, the first in square order, runs through as it would with the recapture's
// black figure gone (one free black officer less).
bool HasUnstoppablePawnAfterSafeRecapture(const TChessboard& board, int field);
// Black rooks and queens on the listed squares of the board's SH_DONTLETFIGUREUNBLOCK list (as many entries
// as the ply stack counts), plus those hidden from the list while one listed figure is tried alone.
u8 CountListedBlackRooksAndQueens(const TChessboard& board);
