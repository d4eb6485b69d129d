// How much room the black king has and how the white king gets to it: the black king's region (the
// squares it walks to over squares White does not attack) and its width, before and after a figure
// is moved; whether the black king can step away from the edge; the white king's walk to the black
// king (honouring one-colour play); whether a white figure aims at the black king's neighbourhood;
// and the dropping of king moves next to a square from a move list.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "search/boardfacts/BlackKingFreeFields.h"

// (CollectBlackKingReachableFields, the region itself: search/boardfacts/BlackKingFreeFields.h)
// The smaller of the numbers of files and of ranks the region spans; 0 for an empty region.
u8 GetBlackKingRegionWidth(const TChessboard& board);
// The width after the figure on `from` is put on `to` (what stood there taken off); no legality,
// promotion or castling. The board is not changed.
u8 GetBlackKingRegionWidthAfterDisplacement(const TChessboard& board, u8 from, u8 to);
// A neighbour of the black king that White does not attack is empty and farther from the edge than
// the king, or holds a white figure.
bool CanBlackKingStepAwayFromEdge(const TChessboard& board);
// The white king's first step and number of steps to the black king over squares free of white
// figures and of black attacks (one-colour play honoured); {255, 255} when there is no walk. Writes
// `out` and returns it.
u8* GetWhiteKingPathToBlackKing(TChessboard& board, u8 out[2]);
// The number of steps of that walk; 255 none.
u8 GetWhiteKingPathLengthToBlackKing(TChessboard& board);
// The white figure on (file, rank) reaches the black king's neighbourhood: a knight close by, a rook
// or queen along an open rank or file next to it, a bishop or queen along an open diagonal.
bool DoesWhiteFigureAimAtBlackKingZone(const TChessboard& board, i8 file, u8 rank);
// Drops the moves from `kingField` whose target lies next to (or on) `field`, keeping the order of
// the others; returns the new count.
u8 RemoveKingMovesNearField(TMove* moves, u8 count, i8 kingField, i8 field);
