// The program's move in the move-choice game (problems of type 4): one ply scored by material, by what the
// opponent then wins by captures and, early in the game, by control of the centre. Portable; the solving
// control runs it on a thread of its own and presents the move.
#pragma once
#include <optional>

#include "core/Chessboard.h"

// The move for the side to move on the board (the first of equal scores in generation order); none when
// that side has no move that counts. A Black move after which White could no longer mate does not count. The
// board's pass number is set to 2; nothing else of it is changed.
std::optional<TMove> ChooseComputerMove(TChessboard& board);

// The score of the move for the side that made it; `after` is the position it led to.
i32 EvaluateComputerMove(const TChessboard& after, const TMove& move);
// What the side to move wins by captures (0 when the other side has no figure en prise); the sequence is
// followed on board copies to its end. GetWhiteBestCaptureGain wants White to move, GetBlackBestCaptureGain
// Black; GetBestCaptureGain takes the side to move of the board.
i32 GetWhiteBestCaptureGain(const TChessboard& board);
i32 GetBlackBestCaptureGain(const TChessboard& board);
i32 GetBestCaptureGain(const TChessboard& board);
// No figure of the side (FC_WHITE or FC_BLACK) can be taken at a profit.
bool HasNoFigureEnPrise(const TChessboard& board, u8 side);
