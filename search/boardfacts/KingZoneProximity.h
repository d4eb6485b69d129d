// How close White's units stand to the black king, and how many units of either side stand in a
// square window around it. All read the board only.
#pragma once
#include "core/Chessboard.h"

// The unit on `field` (by its kind; the colour is not read) reaches a field next to the black king:
// a bishop or queen within two king steps, a rook within one, a knight within three steps and five
// files plus ranks, or any slider whose open line leads onto a field next to the king.
bool DoesWhiteFigureReachBlackKingZone(const TChessboard& board, int field);
// White queens that reach the black king's zone by the queen rule; with the tracked figure fields
// only the tracked queen is looked at.
u8 CountWhiteQueensControllingBlackKingZone(const TChessboard& board);
// White queens and rooks (bishops and knights) that reach the black king's zone.
u8 CountWhiteQueensAndRooksNearBlackKing(const TChessboard& board);
u8 CountWhiteBishopsAndKnightsNearBlackKing(const TChessboard& board);

// The window of radius r spans the fields within r + 1 king steps of the black king, clipped to the
// board. A black unit other than the king stands in it.
bool IsBlackFigureNearBlackKing(const TChessboard& board, int radius);
// Black (white) pawns in the window; for the white pawns a window starting on the third rank is
// widened to the second, so pawns on their starting rank count as well.
u8 CountBlackPawnsWithinRadiusOfBlackKing(const TChessboard& board, int radius);
u8 CountWhitePawnsWithinRadiusOfBlackKing(const TChessboard& board, int radius);

// The first diagonal neighbour of `field` (order: down-left, up-left, down-right, up-right) that lies
// next to the black king; 255 when none does.
u8 FindDiagonalNeighbourNextToBlackKing(const TChessboard& board, int field);

// A white pawn stands on files fileLo..fileHi and ranks rankLo..rankHi (bounds included).
bool HasWhitePawnInArea(const TChessboard& board, int fileLo, int rankLo, int fileHi, int rankHi);
