// Probes of Black's escapes.
#pragma once
#include "core/Chessboard.h"

// Black to move: some legal move of the black figure on `field` leaves White without a mate in one.
bool HasBlackFigureOnFieldMoveAvoidingMateInOne(TChessboard& board, int field);
