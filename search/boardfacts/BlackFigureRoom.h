// Room of a black slider: does the rook, bishop or queen have at least two fields it could step to within
// one or two steps of its own kind (rook orthogonal, bishop diagonal, queen all eight), without leaving a
// pin? A cheap stand-in for generating and making the figure's moves. A step may end on a white figure,
// and a second step beyond it counts all the same; a second step may turn.
//
// Other names of these routines (callers that know a routine by the other name call the one here):
//   routine here                       other name
//   CanBlackRookReachTwoFields         IsBlackRookMobile
//   CanBlackBishopReachTwoFields       IsBlackBishopMobile
//   CanBlackQueenReachTwoFields        IsBlackQueenMobile
//   HasBlackQueenSecondFreeSquare      HasBlackQueenSecondField (search/boardfacts/BlackFigureMobility.h)
#pragma once
#include "core/Chessboard.h"

bool CanBlackRookReachTwoFields(const TChessboard& board, int file, int rank);
bool CanBlackBishopReachTwoFields(const TChessboard& board, int file, int rank);
bool CanBlackQueenReachTwoFields(const TChessboard& board, int file, int rank);
// The walkers: with a first step from the figure's field to (stepFile, stepRank) already found, another
// admissible step from the figure's field, or an admissible step onward from the first-step field.
bool HasBlackRookSecondField(const TChessboard& board, int file, int rank, int stepFile, int stepRank);
bool HasBlackBishopSecondField(const TChessboard& board, int file, int rank, int stepFile, int stepRank);
