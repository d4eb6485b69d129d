// Second-level tests and target-line searches that White's move preparation asks about a position.
#pragma once
#include "core/Chessboard.h"

// The exchange status of the black pawn on (file, rank): non-zero when it counts as lost to White; the
// flag byte (cleared by the caller, may be null) is set for a pawn that is only in danger.
u8 TestBlackPawnExchange(const TChessboard& board, u8 file, u8 rank, u8* flag);
// The capture makes the square stay attacked by White without Black taking back there.
bool DoesWhiteCaptureKeepFieldAttacked(TChessboard& board, i8 field, const TMove& capture);
// Black to move: the black figure on the square has a move after which White has no mate in one.
bool CanBlackFigureOnFieldAvoidMateInOne(TChessboard& board, u8 square);
// Forcing searches of at most `depth` White moves toward the ply stack's target field; on success the
// first move of the line is written to the ply stack's ShortWinMove.
bool SearchWhiteTargetLine(TChessboard& board, u16 depth);
bool SearchWhiteTargetLineWatchingBlackPawn(TChessboard& board, u16 depth);
bool SearchWhiteTargetLineQueenAgainstRook(TChessboard& board, u16 depth);

// The black figure on (file, rank) has a legal move, or some black figure not held by a pin can move
// onto the square.
bool CanBlackFigureReachField(const TChessboard& board, int file, int rank);
