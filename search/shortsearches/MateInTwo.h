// White's mate in at most two moves by plain exhaustive play.
#pragma once
#include "core/Chessboard.h"

// White mates in at most two moves against every defence. Plays its trial moves in the ply
// stack's slots below the board; false without a ply stack when no mate in one exists.
bool HasWhiteMateInTwo(TChessboard& board);
