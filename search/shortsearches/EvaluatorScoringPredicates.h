// Position tests that the evaluator scoring of White's move list asks about one candidate move:
// trapped black figures on the target, files and lines around it, the queen's approach to the black
// king and the guard-free squares of a ray. They read the boards they are given and change nothing.
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/CandidateEvaluatorProbes.h"

// A black bishop or rook on the square that cannot get away: 0 free (or any other figure), 1 shut
// in, 2 a shut-in bishop on the first rank whose pawn wall White's king can reach.
u8 ClassifyTrappedBlackFigure(const TChessboard& board, int field);
// Black attacks a square of the file above (file, rank), up to rank index 6; false from rank 6 up.
bool IsFileAboveAttackedByBlack(const TChessboard& board, int file, int rank);
// Two or more white sliders of the ray's kind stand on the ray from the black king in (df, dr).
bool HasWhiteBatteryOnBlackKingRay(const TChessboard& board, int df, int dr);
// Squares from (file + df, rank + dr) on in steps of (df, dr) that no black figure but unguarded
// pawns attacks.
u8 CountGuardFreeSquaresOnRay(const TChessboard& board, int file, int rank, int df, int dr);
// The quiet queen move from `from` to `to` (made on `child`) brings the queen to the black king's
// neighbourhood from a post that reached it already: such a move is worth less than it looks.
bool IsQueenApproachToBlackKing(const TChessboard& node, const TChessboard& child, int from, int to);
