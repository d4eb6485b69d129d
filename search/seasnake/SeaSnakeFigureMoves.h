// The White figure moves the sea-snake list adds to its king's walk: the moves of the pattern's white
// figures that keep every black figure they hold held (the problem's figure map), and the captures of a
// black figure that has just broken out after which Black is lost; and White's moves once the pendulum
// figure has left its fields.
#pragma once
#include "core/Chessboard.h"

// Appends to `out` (from `count` on) the captures of black pawns by White's figures (not the king, not a
// pawn) that give check and can be repeated: Black's every evasion takes nothing, and the figure's return
// checks again and leaves Black only the way back (no evasion at all counts too); returns the new count.
u8 AppendCheckingCapturesOfBlackPawns(TChessboard& board, u8 count, TMove* out);

// Appends to `out` (from `count` on) the moves of the figure map's white figures after which every square
// of their duties that the held black figure can reach is still covered by White; returns the new count.
u8 AppendFigureMapMoves(TChessboard& board, TMove* out, u8 count);

// Black's last move put a figure on `target`: the White moves onto it after which every Black reply is met
// (or, with the black king walled in, after which Black has a reply and none escapes White's mate or safe
// queen, or Black is checkmated) are appended to `out` from `count` on; returns the new count. A stop or
// skip ends the search with what it found so far.
u8 AppendBrokenOutFigureCaptures(TChessboard& board, int target, TMove* out, u8 count);

// The pendulum figure has just left its fields (Black's last move): White's moves after which every Black
// reply is mated within two moves. A reply that takes Black's last move back is not asked: it rejects the
// White move when it repeats a position within the stipulation, else it is harmless. A reply that returns to
// the square Black's last move came from is asked only when Black would then still have a figure move that
// avoids mate. A stop or skip ends the list early.
u8 FindSeaSnakeBreakMoves(TChessboard& board, TMove* out);
// The same list with the quicker-mate analysis in place of the mate within two moves: the moves of a king
// checked off its island after which the analysis proves every reply mated.
u8 FindSeaSnakeCheckEvasionMoves(TChessboard& board, TMove* out);
