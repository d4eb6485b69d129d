// White's winning promotion: a pawn that promotes safely and wins.
#pragma once
#include "core/Chessboard.h"

// `whiteToMove`: White is to move; `withRunnerRule`: the last rule (a pawn that outruns the black king)
// counts too.
bool HasWhiteWinningPromotion(TChessboard& board, bool whiteToMove, bool withRunnerRule);
