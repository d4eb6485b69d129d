// The black king's surroundings as the choice of special heuristics and the relaxation of a failed pass
// read them: diagonals, attacked and free neighbours, protected pawns, a two-step walk, the lone mobile
// heavy figure and the white queen's reach next to the king.
#pragma once
#include "core/Chessboard.h"

// A white bishop or queen stands on a diagonal through the black king (whatever stands between).
bool HasWhiteBishopOrQueenOnBlackKingDiagonal(const TChessboard& board);
// Neighbours of (file, rank) on the board that White attacks, the board as it stands.
u8 CountWhiteAttackedNeighbourFields(const TChessboard& board, int file, int rank);
// White has a queen and four officers, the black king stands on the second line, with fewer than three
// free fields.
bool HasBlackKingFewFieldsAgainstQueenAndFigures(const TChessboard& board);
// A white pawn next to the black king, from the third rank up, protected by another white pawn.
bool IsProtectedWhitePawnNextToBlackKing(const TChessboard& board);
// The black king reaches a field two steps away through a free neighbour.
bool CanBlackKingWalkTwoSteps(const TChessboard& board);
// Black's only mobile figure is a rook or queen and its king has no flight square.
bool IsLoneMobileBlackFigureRookOrQueen(const TChessboard& board);
// The white queen on `field` has a move onto, or an open line to, a neighbour field of the black king.
bool CanWhiteQueenCoverBlackKingNeighbour(const TChessboard& board, int field);
