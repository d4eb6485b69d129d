// Whether White's material dominates so clearly that SH_DONTLETPROMOTEDQUEENMOVE may be given up early: the
// activity scores of both sides around the black king, and a mate in three without Black's advanced pawn.
#pragma once
#include "core/Chessboard.h"

// Line scores of a rook (straight) or bishop (diagonal) standing on (file, rank), seen from its own side.
u16 ScoreWhiteStraightLines(const TChessboard& board, int file, int rank);
u16 ScoreBlackStraightLines(const TChessboard& board, int file, int rank);
u16 ScoreWhiteDiagonalLines(const TChessboard& board, int file, int rank);
u16 ScoreBlackDiagonalLines(const TChessboard& board, int file, int rank);
// Activity of White's figures around the black king.
u16 ScoreWhiteFigureActivity(const TChessboard& board);
// Activity of Black's figures (the king by its free fields).
u16 ScoreBlackFigureActivity(const TChessboard& board);
bool IsWhiteMaterialDominant(const TChessboard& board);
// With Black's single pawn one step from promotion lifted off, White mates in three (board restored).
bool HasWhiteMateInThreeWithoutPromotionPawn(TChessboard& board);
