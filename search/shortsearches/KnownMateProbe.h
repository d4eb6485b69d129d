// What the registers already know about a position for a short probe of the depth-limited search.
#pragma once
#include "core/Chessboard.h"

// White to move, for a caller that searches `depth` + 1 plies from the board: 1 a mate within them is
// proved (the temporary register's own table, or from a remaining depth of 6 on a mate in one or two by
// plain play), 0 the own table knows there is none within them, 254 nothing known. Heuristic results are
// never an answer. The short tests work on the ply stack's slots below the board; the board is unchanged.
u8 ProbeTemporaryRegisterOrShortMate(TChessboard& board, u16 depth);
// White to move: a forced mate from the board that the registers already know (the look-up above for the
// board's own plies). A register-backed probe: false means only that nothing known proves a mate.
bool HasWhiteMateWithRegisterLookup(TChessboard& board);
