// Small probes about White's king and White's approach to the black king: discovered-check steps
// of the king, moving the king out of a trial position's way, the cost of a path towards the black
// king, and the mate in four after a black pass.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// With the white king on an open diagonal to the black king and a white bishop or queen behind it:
// the king's steps off that diagonal to squares without a white figure that Black does not attack
// (the king lifted), appended to the list. Returns the count of the list, 0 without the pattern.
u8 ListWhiteKingDiscoveredCheckSteps(const TChessboard& board, TFieldList<23>& list);
// Moves the white king on the board to its first safe empty neighbour at king distance 2 (1) or more
// from (file, rank) when it stands closer; true when the king stands far enough afterwards.
bool StepWhiteKingAwayFromField(TChessboard& board, int file, int rank);
bool StepWhiteKingOffField(TChessboard& board, int file, int rank);
// Cost of the path from (fromFile, fromRank) towards (toFile, toRank), the target not examined:
// 1 for a white figure or an undefended black figure, 8 for a defended black figure or a white pawn
// blocked by a black figure with nothing to take.
u8 RatePathBetweenFields(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
// 0 when (file, rank) lies within two steps of the black king, else the cost of the path to it from
// two squares beyond the black king on the side of the square.
u8 RateApproachToBlackKing(const TChessboard& board, int file, int rank);
// HasWhiteMateInFour after a black pass (Black to move and not in check; false otherwise).
bool HasWhiteMateInFourAfterBlackPass(TChessboard& board);
