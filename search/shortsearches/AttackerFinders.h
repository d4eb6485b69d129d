// Attacker finders that respect pins, the pin-line test they share, and the small figure-safety tests
// built on them: can Black keep an attacked figure defended, can White take Black's lone officer at once
// instead of a move, and which watched black figure is worth most.
#pragma once
#include "core/Chessboard.h"

// The figure on `from` may go to `to` as far as a pin to its own king goes (white: the white king).
bool MayFigureLeaveForPinLine(const TChessboard& board, bool white, int from, int to);

// One white figure that could take on (file, rank): the king when next to it, then pawns, knights,
// diagonal sliders (up-right, down-right, up-left, down-left) and line sliders (down, up, left, right).
bool FindWhiteAttackerOfFieldDiagonalsFirst(const TChessboard& board, i8 file, i8 rank, u8* out);
// The black figures other than the king attacking (file, rank), first figure of each ray only; +64 on an
// entry whose figure may not take because of a pin. Returns the count (at most 18 entries).
u8 ListBlackFiguresAttackingFieldExceptKingMarkPinned(const TChessboard& board, u8 file, u8 rank, u8* out);
// Black to move can keep the figure on `field` defended (or has a move White's search cannot follow).
bool CanBlackKeepFigureDefended(TChessboard& board, i8 field);
// White to move could take Black's only officer at once and leave Black unable to cover the move's
// destination.
bool CanCaptureLoneBlackFigureBeforeMove(TChessboard& board, const TMove* move);
// The most valuable figure of the SH_DONTLETFIGUREUNBLOCK list (first on ties), 255 none.
u8 GetMostValuableWatchedFigureField(const TChessboard& board);
