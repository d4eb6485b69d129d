// The first two steps of the position test: the SH_3MOVESTOMATE section, which prunes positions where
// White, with little material and few moves left, can no longer build a mating net around a black king
// that still has room, and the check on the White king that no figure can answer.
#pragma once
#include "core/Chessboard.h"

// The SH_3MOVESTOMATE section (the caller tests the bit): true prunes the position. Arithmetic on the
// piece counters, king distances and free fields; no search.
bool IsThreeMovesToMateBroken(TChessboard& board);
// The black king's room for the distance rule of that section (its king lifted): twelve or more free fields
// two steps from it, five or more next to it, and at most one black unit beside it.
bool HasRoomForDistanceRule(const TChessboard& board);
// The White king is in check, has no flight square, and no other unit can take the checker, interpose
// or take the checking pawn en passant: the line is lost for White. Every position, whatever Heur holds.
bool IsWhiteKingCheckUnanswerable(const TChessboard& board);
