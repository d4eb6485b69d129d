// Line and square tests of the position test: can the white queen, in one move, come to stand on (or
// open) the file or the rank of a field with nothing between.
//
// Other names of neighbouring routines (a caller that knows one by its other name calls the one listed):
//   routine                        other name               where
//   RatePathBetweenFields          GetLineObstacleCost      search/kingwalks/WhiteKingProbes.h (the obstacle
//                                                           cost of a line with both ends left out is
//                                                           RatePathBetweenFields from the first field after
//                                                           the from end)
//   CanBlackCoverField             (the same name)          search/boardfacts/AttackAndReach.h
//   SpreadBlackBishopDistances     (the same name)          search/boardfacts/MinorFiguresAgainstPawns.h
#pragma once
#include "core/Chessboard.h"

// The white queen on `queen` can come to (or open) the file of (file, rank) with nothing left between
// it and the field: one white figure, or one undefended black figure it may take, between it on that
// file; or a safe move to the corner on the file along its rank or a diagonal. False when it already
// reaches the field along the file.
bool CanWhiteQueenTakeFileToField(const TChessboard& board, int file, int rank, int queen);
// The same for the rank of (file, rank).
bool CanWhiteQueenTakeRankToField(const TChessboard& board, int file, int rank, int queen);
// The obstacle cost of the line from `from` to `to`, both ends left out (0 empty; 1 per white figure or
// undefended black figure; 8 per defended black figure or blocked white pawn).
u8 GetLineObstacleCost(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
