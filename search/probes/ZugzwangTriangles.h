// The queen triangle of SH_ZUGZWANGTRIANGLES: building its record, testing a position against the
// record's reference, and putting the triangle's moves first.
#pragma once
#include "core/Chessboard.h"
#include "core/ZugzwangTriangleRecord.h"

// Builds the triangle for the white queen on `queenField` (on a diagonal of the black king). Writes
// every field but TriangleDepth and ReferenceFields; not in force when ReflectedField is 255.
TZugzwangTriangleRecord& BuildZugzwangTriangleRecord(TChessboard& board, TZugzwangTriangleRecord& record, int queenField);
// 1 when the black king would have a flight square with the white queen on `field`; the board is unchanged.
u8 DoesQueenOnFieldLeaveBlackKingFlight(TChessboard& board, int field);
// The position differs from the record's reference only by black pawn moves and by the queen or the
// rook standing on another of their recorded squares.
bool MatchesZugzwangTrianglePosition(const TChessboard& board, const TZugzwangTriangleRecord& record);
// Takes each move of `moves` (after the first) that equals an allowed move (from, to, promotion type) out
// and puts it at the front, so that the allowed moves found end up first; sort keys travel with them.
void MoveAllowedMovesToFront(u8 count, TMove* moves, const TMove* allowed, u8 allowedCount);
