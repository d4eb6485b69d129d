// The black king's zone (the squares next to it): the figures guarding or standing in it, figures
// that are near it or reach it along an open line, and what stands between a white slider and it.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Distinct white figures other than king and pawns that can legally take next to the black king.
u8 CountWhiteFiguresGuardingBlackKingZone(const TChessboard& board);
// The same figures added to `list` (entries already in it stay); returns the list's count.
u8 CountWhiteFiguresAroundBlackKing(const TChessboard& board, TFieldList<23>& list);
// Black figures next to the black king.
int CountBlackFiguresAroundBlackKing(const TChessboard& board);
// Adds every square off the edge that holds `code`.
void CollectOffEdgeSquaresOfFigure(const TChessboard& board, TFieldList<64>& list, u8 code);
// The white figure on the square stands near the black king or reaches its zone along an open line.
bool IsWhiteFigureNearBlackKing(const TChessboard& board, int file, int rank);
// The rook or bishop lines of the figure on the square (either colour), or a black knight, reach the zone.
bool CanFigureReachBlackKingZone(const TChessboard& board, int file, int rank);
// The white slider on the square aims at the black king through exactly one figure that can step
// aside (a white one for a discovered check, a black one that is no slider of the line's kind).
bool IsWhiteSliderXRayingBlackKing(const TChessboard& board, int square);
// The black figure (not a pawn nor a slider of the line's kind) pinned by the white slider on the
// square against its king; 0 when none.
u8 FindBlackFigurePinnedByWhiteSlider(const TChessboard& board, int square);
