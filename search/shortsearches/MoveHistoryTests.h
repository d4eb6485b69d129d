// Tests over the line that led to a position and short forced look-aheads: whether a white move was
// already playable before, whether White's last two moves made two rooks swap their lines, whether
// Black can force a figure onto a field within a few plies, and which black officer moved last.
#pragma once
#include "core/Chessboard.h"

// The move (from S to T) could be played on this board: T holds no white figure, S does, the line
// between them is open, a king move goes to a square Black does not attack, and a figure on a line
// with its king is not pinned off it.
bool CanWhiteMoveBePlayedOn(const TChessboard& board, const TMove& move);
// White's last move and the one before it took two rooks each onto the other's former file (or
// rank): (target of the earlier move) * 256 + (target of the last move); else 0.
u16 DidWhiteRooksSwapLines(const TChessboard& board);
// Black, to move, gets a figure onto the field within `plies` plies whatever White answers (a White
// figure that leaves the field is followed to its new square). Odd counts are the meaningful ones;
// an even count is taken as the odd count below it (Black's last ply of the stretch decides), and 0
// answers false. Look-ahead positions are made in the ply stack's slots.
bool CanBlackReachFieldWithin(TChessboard& board, u8 field, u16 plies);
// The square of the black officer Black moved most recently in the line (this board's last move and
// every second one before it, at most nine), when it still stands there; 255 otherwise or at the root.
u8 FindRecentlyMovedBlackOfficer(const TChessboard& board);
