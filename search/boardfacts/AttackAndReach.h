// White's x-ray attack on a square, single-figure reach, pawn captures with pins, safe captures
// and small line queries. (White's plain attack test is the core's: core/BoardQueries.h.)
#pragma once
#include "core/BoardQueries.h"
#include "core/Chessboard.h"

// Every square White attacks as IsFieldAttackedByWhite finds it, with white sliders looking through white
// figures other than pawns, as one set (bit n for square n).
u64 WhiteXRayAttackedSquares(const TChessboard& board);
// The same set cut to `targets`, without walking the rays that meet none of them, on the board with the
// squares of `lifted` emptied (they must hold no white figure: a black king lifted off, say).
u64 WhiteXRayAttackedSquaresAmong(const TChessboard& board, u64 targets, u64 lifted = 0);
// IsFieldAttackedByWhiteByScan with `emptiedField` empty.
bool IsFieldAttackedByWhiteWithFieldEmptied(const TChessboard& board, int file, int rank, int emptiedField);
// The figure on `source` (either colour) could take on `target` by its geometry (pawns: captures only).
bool CanFigureReachField(const TChessboard& board, int target, int source);
bool CanFigureReachFieldWithFieldEmptied(const TChessboard& board, int target, int source, int emptiedField);
// A white pawn can legally (as far as pins go) take on the square.
bool IsFieldAttackedByFreeWhitePawn(const TChessboard& board, int file, int rank);
// White can take on the square: the king when Black does not defend it, else a free figure.
bool CanWhiteCaptureOnField(const TChessboard& board, int file, int rank);
// A white figure can go to the square without Black being able to take it there.
bool CanWhiteSafelyMoveToField(const TChessboard& board, int file, int rank);
// The ray tests (IsBlackRookOrQueenAlongRay and its twins) are the core's: core/BoardQueries.h.
// The square lies on an open line from the black king to a white slider aimed at it.
bool IsFieldBetweenBlackKingAndWhiteSlider(const TChessboard& board, int field);
// First black figure on the long diagonal through `field` (h1-a8 unless the field is on a1-h8); 255 none.
u8 FindFirstBlackFigureOnLongDiagonal(const TChessboard& board, int field);
bool IsWhitePawnNextToBlackKing(const TChessboard& board);
// The black king can take on the adjacent square, or another black figure can legally take there.
bool CanBlackCoverField(const TChessboard& board, int file, int rank);
// A white pawn, knight, bishop, rook or queen (not the king) bears on the square; each ray stops at its
// first figure and pins are not read.
bool IsFieldAttackedByWhiteExceptKing(const TChessboard& board, u8 file, u8 rank);
