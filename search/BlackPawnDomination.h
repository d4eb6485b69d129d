// Whether a white figure is dominated by black pawns: every square it could go to is dead for it.
#pragma once
#include "core/Chessboard.h"

bool IsWhiteBishopDominatedByBlackPawns(const TChessboard& board, int field);
bool IsWhiteRookDominatedByBlackPawns(const TChessboard& board, int field);
bool IsWhiteQueenDominatedByBlackPawns(const TChessboard& board, int field);
bool IsWhiteKnightDominatedByBlackPawns(const TChessboard& board, int field);
