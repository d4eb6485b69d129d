// The short look-ahead of the safe-mode decision of the heuristic choice.
#pragma once
#include "core/Chessboard.h"

// White (to move) has a move after which every black reply that does not give check leaves White a mate in
// one, and Black has a reply (else the move must mate). Replies that give check are not answered.
bool HasWhiteMateInTwoIgnoringChecks(TChessboard& board);
