// The material really in play: White's officers shut in behind blocked pawns, a black pawn one step
// from promotion held only by a white officer in front of it, a white queen about to be lost, and
// the black figure a white slider pins. The board is never changed.
#pragma once
#include "core/Chessboard.h"

// White bishops, rooks and knights that are shut in for good (queens never count): callers take it from
// White's officers to count the officers in play.
u8 CountShutInWhiteFigures(const TChessboard& board);
// A black pawn on the second rank, protected by a black pawn that may take, with a white officer
// right in front of it.
bool HasProtectedBlockedBlackPawnOnSecondRank(const TChessboard& board);
// 1 when White's queen is attacked and cannot get away or be held; `onlyByChecker` is set to 1 when
// the single attacker is the checking figure that White cannot take twice.
u8 IsWhiteQueenEndangered(const TChessboard& board, u8& onlyByChecker);
// The square of the black figure that the white slider on `square` pins against the black king; 0 none.
u8 FindBlackFigurePinnedByWhiteFigure(const TChessboard& board, int square);
