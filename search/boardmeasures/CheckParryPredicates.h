// Who can still move, and how: the check parry of the White king by a figure other than the king,
// whether a Black move was Black's only one, and how little Black can move after White's most natural
// answer. They read the board (and its parent) and play at most one White move, in the child slot.
#pragma once
#include "core/Chessboard.h"

// The White king is in check (not double check) and a white unit other than the king can take the
// checker, step between the king and a distant line checker, or take a checking pawn en passant.
bool CanWhiteParryCheckWithoutKingMove(const TChessboard& board);
// Asked on the board before Black's move `move`: Black has no other move, counting king steps, pawn
// moves (single pushes, captures, en passant) and knight jumps, but of the sliders only their captures.
bool IsOnlyBlackMoveIgnoringQuietSliderMoves(const TChessboard& board, const TMove& move);
// Black to move: 1 with no legal move while in check or with exactly one; 2 with exactly two pawn
// moves while the black king stands on the edge without a flight square; 0 otherwise.
u8 ClassifyBlackMobility(TChessboard& board);
// Black's mobility after White's natural answer: a recapture of a taken rook or queen, an answer to a
// check, or else a White pass. 0, 1 or 2 as ClassifyBlackMobility.
u8 ClassifyBlackMobilityAfterWhiteAnswer(TChessboard& board);
