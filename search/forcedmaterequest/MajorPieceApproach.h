// A shortcut of the FindForcedMate steps with many plies left: a white rook or queen that newly arrives
// on the black king's file or rank (or one next to it) and forces mate within 11 plies.
#pragma once
#include "core/Chessboard.h"

// White to move, at least 11 plies left: some rook or queen move that arrives, safe and from far off, on
// a line at the black king, threatens mate (or checks), and after every playable reply leaves a mate that
// DeepeningSearch<9> finds, or mates at once. False with fewer plies. The board is as it was.
bool HasWhiteMajorPieceApproachMove(TChessboard& board);
