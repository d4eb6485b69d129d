// White's answers to a black check, and the lines a black check or a black move opens: what the
// defender reply filters ask about a checking reply.
#pragma once
#include "core/Chessboard.h"

// White is in check and has a legal answer to it: a king step, a capture of the checker, an
// interposition or an en-passant capture of a checking pawn.
bool CanWhiteParryBlackCheck(const TChessboard& board);
// A white figure other than the king can step between the king and a distant line checker.
bool CanWhiteInterposeOnCheckLine(const TChessboard& board);
// (empty square): 1 with the square pair of a white figure other than the king that may step
// there (no capture), else 0.
u8 FindWhiteFigureMovingToField(const TChessboard& board, int file, int rank, u8* outPair);
// The white figure behind the king on the line of a sliding checker that the check exposes (more
// valuable than the checker, White's last of its kind, or unprotected), or NoSquare.
u8 GetSquareBehindWhiteKingOnCheckLine(const TChessboard& board);
// (The pawn captures of the checker: GenerateWhitePawnCapturesOfChecker, core/BoardQueries.h.)
// (square on a line through the last move's from-square, with only empty squares between): the
// protected slider of the last mover's colour that the move unmasked on the far side, or NoSquare.
u8 FindSliderUnmaskedByLastMove(TChessboard& board, int file, int rank);
