// One black pawn judged where White has few figures: with Black to move, can it take an unprotected
// white figure; with White to move, does White win it; and is its run down the file to promotion
// stopped. Squares are emptied only on copies: the board is never changed.
#pragma once
#include "core/Chessboard.h"

// Verdicts of the evaluation.
enum : u8 {
    PAWN_LOST = 0,        // the pawn is lost or stopped
    PAWN_GOOD = 1,        // the pawn takes or runs through
    PAWN_KEPT_ON = 254,   // (class twin) White wins the pawn, yet its run was judged on
    PAWN_DOUBTFUL = 255,
};

// The pawn on (file, rank) (or, in the recursion, a square it could take on).
u8 EvaluateBlackPawnCaptureOnField(const TChessboard& board, u8 file, i8 rank);
// The twin that judges the run even where White wins the pawn, and writes 1 to the class byte (when
// given) where a stopped run has no pawns or white king to help it.
u8 EvaluateBlackPawnCaptureOnFieldWithClass(const TChessboard& board, u8 file, i8 rank, u8* pawnClass);
