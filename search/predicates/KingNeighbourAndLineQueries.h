// Board queries of the static move scoring: free fields next to the black king, black pawns in a
// rectangle, pins by a white slider, and the node values of the lone-queen and promotion plans.
#pragma once
#include "core/Chessboard.h"

// A field next to the black king on files b to g and ranks 2 to 7 that White does not attack.
bool BlackKingHasUnattackedInnerNeighbour(const TChessboard& board);
// The same for fields at least two files and ranks from every edge (files c to f, ranks 3 to 6).
bool BlackKingHasUnattackedCentralNeighbour(const TChessboard& board);
// A black pawn stands on files firstFile to lastFile and on ranks firstRank to 7; false when firstRank is
// the eighth (7) or beyond.
bool HasBlackPawnInRectangle(const TChessboard& board, int firstFile, int firstRank, int lastFile);
// The white bishop, rook or queen on the field pins a black figure (not a pawn, and not a black slider of
// that line) to the black king.
bool DoesWhiteSliderPinBlackFigure(const TChessboard& board, int field);

// The promotion field of a white seventh-rank pawn with an empty field ahead, chosen with the kings'
// positions; 255 none.
u8 FindFreePromotionField(const TChessboard& board);
// The first black pawn on ranks 2 to 4 that a white figure can blockade from below; 255 none.
u8 FindBlackPawnToBlockade(const TChessboard& board);
// The black king's walking distance to the white king's field less 2; 255 when under 2 or unknown.
u8 GetBlackKingWalkGapToWhiteKing(const TChessboard& board);
// HasWhiteWinningPromotion with the figure on the field lifted.
bool HasWhiteWinningPromotionWithoutFigure(const TChessboard& board, int field);
