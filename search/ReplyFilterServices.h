// Board tests the defender reply filters take from neighbouring subsystems that are not built yet;
// their definitions in ReplyFilterServicesStandIn.cpp give the answer under which a rule does not
// apply (no verdict, no cut, no score).
#pragma once
#include "core/Chessboard.h"

// (White to move) a white move whose figure stands safe on its new square.
bool ProbeWhiteMovesWithShortSearch(TChessboard& board, u8 limit, u8 flag);
// (White to move) a legal white move to a square Black does not attack, Black passing.
bool SearchWhiteMovesWithBlackPassingLegal(TChessboard& board, u8 limit, u8 flag);
// (file of a first-rank square, mode): 0 unstoppable, 1 no threat, 2 answered, 255 otherwise.
u8 ClassifyBlackThreatAgainstField(const TChessboard& board, int file, u8 mode);
