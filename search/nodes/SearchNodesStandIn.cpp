// Stand-ins of the search nodes' routines that are not built yet. Each one may only make the search
// slower, never change its answer.

#include "core/PlyStack.h"
#include "search/nodes/BlockBlackPawnsReSearch.h"
#include "search/nodes/FullMoveLists.h"
#include "search/nodes/LookAheadSearches.h"
#include "search/nodes/SearchNodeSupport.h"
#include "search/predicates/LegalityFilters.h"

// Stand-in: never sees the king driven to the edge, so no strict-edge run starts.
bool IsBlackKingDrivenToEdge(const TChessboard&) { return false; }

// Stand-in: never sees the king driven to the edge, so no edge retry runs.
bool IsBlackKingDrivenToEdgeAfterWhiteMove(const TChessboard&) { return false; }

// Stand-in: adds no moves.
u8 PrependEarlierListedMoves(TChessboard&, TMove*, u8 count) { return count; }

// Stand-in: every White move, none dropped.
u8 GenerateWhiteMovesForcingReturn(TChessboard& board, TMove* out) { return GenerateFullWhiteMoveList(board, out); }

// Stand-in: proves nothing, so its callers search as usual.
bool TrySearchWithBlockBlackPawnsLevel(TChessboard&, TMove*) { return false; }

