// Small board tests and list operations that several steps of the choice of heuristics share.
#pragma once
#include "core/Chessboard.h"
#include "core/SeaSnakeRecord.h"

// SH_KEEPKINGONTHEEDGE is chosen in its strict form that allows exceptions.
bool IsKeepKingAlmostStrict(const TChessboard& board);
// Takes the pendulum figures of the record (null: the ply stack's record under SH_SEASNAKE) out of the
// SH_DONTLETFIGUREUNBLOCK list; the heuristic goes with its last figure. HeurParams is left to the caller.
void RemoveRecordFiguresFromUnblockList(TChessboard& board, const TSeaSnakeRecord* record);
