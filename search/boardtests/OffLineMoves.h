// Whether a figure standing on a line between two units can step off it, and small file and square
// tests the special heuristics and the white move preparation share. All read the board only.
#pragma once
#include "core/Chessboard.h"

// The white (black) figure on (file, rank) has a move that does not run along the line (dx, dy) and
// that a pin to its own king allows; a king's step must also land on a square the other side does not
// attack with the king lifted. Pawns: a push only for a line other than a file, captures that leave
// the line; no double step or en passant. False for an empty square or a unit of the other colour.
// (Whether the own king is in check by another unit is not asked.)
bool CanWhiteFigureMoveOffLine(const TChessboard& board, int file, int rank, int dx, int dy);
bool CanBlackFigureMoveOffLine(const TChessboard& board, int file, int rank, int dx, int dy);

// A white pawn stands on the file below the rank.
bool IsWhitePawnBelowOnFile(const TChessboard& board, int file, int rank);
// A black pawn stands on the file above the rank, up to the seventh rank.
bool IsBlackPawnAboveOnFile(const TChessboard& board, int file, int rank);
// The first square of the box spanned by a and b (one file or rank either side when they share it),
// files then ranks ascending, other than a and b, that Black does not attack; 255 when none.
u8 FindFieldNotAttackedByBlackInBox(const TChessboard& board, int a, int b);

// The pin guard for a single move of a unit (the sea-snake move generator and the position test's
// predicates share it): true when the move of the unit on `from` to `to` must be treated as impossible
// because the unit is pinned to its own king (on `king`, the board's king of that side). It does not ask
// whether the king is in check by another unit.
bool IsMoveBlockedByPin(const TChessboard& board, int from, int king, int to, bool white);
