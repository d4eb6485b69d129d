// Black's pawns on their way to White's first rank and the race against White's pawns: Black's pawns
// sorted by their exchange status with a class of what White can do on their squares, the lowest
// pawns White cannot take, whether such a pawn runs down a file, whether a black pawn outruns White's
// free runners, whether a white officer stops a black pawn in time, and a rook-against-pawns pattern
// of a doubled and a free black pawn.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// For every black pawn (field order) the exchange test: a non-zero answer appends it to `first` with
// its class at the same index in `classes` (0 White cannot take on its square, 1 it can, 2 it can and
// may also go there safely); a zero answer with the test's flag set appends it to `second`.
void ListBlackPawnsByExchangeTestWithClass(const TChessboard& board, TFieldList<23>& first, u8* classes, TFieldList<23>& second);
// Appends the pawns of class 0 of the first list that stand on the lowest rank among them.
void CollectLowestUncapturableBlackPawns(const TChessboard& board, TFieldList<23>& out);
// Such a pawn stands on the file of `fileField` below the rank of `rankField` with nothing between
// (or, on an edge file, on the mirrored square).
bool HasUncapturableBlackPawnOnFileBelow(const TChessboard& board, i8 rankField, u8 fileField);
// No white free runner beats the black pawn on `field` to promotion, and no white officer stops it.
bool DoesBlackPawnOutrunWhiteRunners(const TChessboard& board, i8 field);
// A white bishop, rook, queen or knight gets to a square of the black pawn's way in time.
bool CanWhiteOfficerStopBlackPawn(const TChessboard& board, u8 field);
// One white rook on the first rank against a doubled black pawn and a free one: the two files into
// `files` (may be null).
bool FindDoubledAndFreeBlackPawnFiles(const TChessboard& board, u8* files);
