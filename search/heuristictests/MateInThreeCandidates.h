// White's mate within three moves searched over candidate moves.
#pragma once
#include "core/Chessboard.h"

// White to move: a mate within three moves, without the register look-up at the start.
bool HasWhiteMateInThreeWithCandidatesNoLookup(TChessboard& board);
