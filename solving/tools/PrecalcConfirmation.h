// The engine's own search as the judge of a fix of precalculated data: a corrected entry is written only
// when a search that does not consult the precalculated data finds the same mate length.
#pragma once
#include "core/Types.h"

struct TChessboard;
class TSolveState;

// For a position with White to move: true when White mates in exactly `moves` moves (and not in one
// less), or, for 0, when White has no mate within `storedMoves`. Runs on the calling thread alone. A stop
// in `stop` (when given) ends the search, and an ended search confirms nothing.
bool ConfirmPrecalcValueByOwnSearch(const TChessboard& board, i16 moves, i16 storedMoves, const TSolveState* stop = nullptr);
// The same in the form of the global register's confirmation hook.
bool ConfirmPrecalcValueByOwnSearchHook(const TChessboard& board, i16 moves, i16 storedMoves);

// Decides a position (White to move, with a ply stack below it) whose type has no precalculated data: 0 when
// White has no mating material, 1 for a mate in one, 3 for a mate in two, -1 when none of these settles it.
// The mate in two is played out exhaustively in the ply stack's slots below the board, with at least three
// plies left; with fewer it stays undecided.
i8 DecideMateByShortSearches(TChessboard& board);
