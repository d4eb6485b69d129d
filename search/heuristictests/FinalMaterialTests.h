// The final material tests of the position test (TestFinalMaterial, declared with the sections) and the
// proof on which their verdict "White's material cannot mate in time" rests.
#pragma once
#include "core/Chessboard.h"

// Proved that White cannot mate within the board's plies: a bare black king, no white pawn or queen, and
// White's figures at most one minor figure, or a lone rook or two minor figures with the black king too far
// from the edge or the white king too far from the black king for the moves left.
bool IsMateOutOfReachProved(const TChessboard& board);
