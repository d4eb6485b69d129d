// Board queries of the static move scoring: free fields next to the black king, black pawns in a
// rectangle, and the node values of the lone-queen and promotion plans.
#pragma once
#include "core/Chessboard.h"

// A black pawn stands on files firstFile to lastFile and on ranks firstRank to 7; false when firstRank is
// the eighth (7) or beyond.
bool HasBlackPawnInRectangle(const TChessboard& board, int firstFile, int firstRank, int lastFile);

// The promotion field of a white seventh-rank pawn with an empty field ahead; among several, the one
// with the largest (black king distance - white king distance), ties to the lower file; 255 none.
u8 FindFreePromotionField(const TChessboard& board);
// The first black pawn on ranks 2 to 4 (field order) with no white figure right below it and no field
// of its way down attacked by White; 255 when none, or when a white queen already stands below that pawn
// or a white pawn attacks it.
u8 FindBlackPawnToBlockade(const TChessboard& board);
// The black king's walking distance to the white king's field (both kings lifted; fields with black
// figures or attacked by White's other figures barred) less 2; 255 when under 2 or when no walk exists.
u8 GetBlackKingWalkGapToWhiteKing(const TChessboard& board);
// HasWhiteWinningPromotion on a copy with the figure on the field lifted (counters and tracked fields in
// step, checks recounted); false for a king's field, or when the lift leaves the side not to move in check.
bool HasWhiteWinningPromotionWithoutFigure(const TChessboard& board, int field);
// `a` lies on the black king's file or rank: some field X on the line through `a` across it (a's rank
// when `a` is on the king's file, a's file when on its rank) lies on a diagonal of the black king and on
// a diagonal of `b`, with the fields between `a` and X and between X and `b` empty. X itself may hold a
// figure. False when `a` is on neither line or is the king's field.
bool HasQueenPathViaBlackKingDiagonal(const TChessboard& board, int a, int b);
