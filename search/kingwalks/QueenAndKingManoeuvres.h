// One quiet White manoeuvre that keeps the black king in its box: the only white queen takes control of a
// square, or the white king steps to two squares from the black king without giving Black room or a check.
#pragma once
#include "core/Chessboard.h"

// White's only queen goes safely to (file, rank), or gives a safe check from a square on an open line
// with it after which Black cannot take on it. Queen moves are played in the ply stack's child slot.
bool CanWhiteQueenSecureField(TChessboard& board, int file, int rank);
// The kings stand three apart, and a white king step to two from the black king leaves it without a free
// square (or one, unless it just came from a square White now attacks) and Black without a check.
bool HasQuietWhiteKingApproach(const TChessboard& board);
