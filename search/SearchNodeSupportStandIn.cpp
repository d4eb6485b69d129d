#include "search/FullMoveLists.h"
#include "search/SearchNodeSupport.h"

// Stand-in: never sees the king driven to the edge, so no strict-edge run starts.
bool IsBlackKingDrivenToEdge(const TChessboard&) { return false; }

// Stand-in: never sees the king driven to the edge, so no edge retry runs.
bool IsBlackKingDrivenToEdgeAfterWhiteMove(const TChessboard&) { return false; }

// Stand-in: adds no moves.
u8 PrependEarlierListedMoves(TChessboard&, TMove*, u8 count) { return count; }

// Stand-in: every White move, none dropped.
u8 GenerateWhiteMovesForcingReturn(TChessboard& board, TMove* out) { return GenerateFullWhiteMoveList(board, out); }

