// Distances in bishop moves over the board for a black figure that would travel from a target square.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Breadth-first distances in diagonal slides from the first wave (whose squares hold 0 in `map`): a field
// reached gets its predecessor's distance plus 1; squares not reached keep 255.
void FillBlackBishopMoveDistances(const TChessboard& board, u8 map[64], const TFieldList<64>& firstWave, u8 target);
