// The black king's walks to its own pawns in endings of Black's king and pawns against White's king,
// pawns and at most one officer, and whether the white king can step into the way of such a walk.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// With a lone white officer lifted for the test: 255 when the black king's walks to the listed black
// pawns are long (average 6 or more, or 5 with one of 8 or more), 0 when not, 1 when no listed pawn or a
// pawn without a walk; 0 whenever the material does not fit. The last walk is left in `path` (may be
// null): the king's square, then the squares of the walk.
u8 AreBlackPawnsOutOfBlackKingReach(const TChessboard& board, const TFieldList<23>& fields, u8* path);
// The rating of the walk lengths to the counted pawns: 1 when there is none or one is 128 or more (no walk),
// else 255 when the average (integer division) is 6 or more, or 5 with a walk of 8 or more, else 0.
u8 RateKingWalkLengths(const u8* lengths, int count);
// With the path left by that rating (which walked every listed pawn): the white king, two steps from the
// walk's first square, has a square next to both that Black does not attack from which (with the black
// king at the walk's start) the white king's own rating of the listed pawns is not 0.
bool CanWhiteKingStepIntoBlackKingPath(const TChessboard& board, const TFieldList<23>& fields, const u8* path);
