#include "search/FullMoveLists.h"
#include "search/SearchNodeSupport.h"

// Stand-in: never sees the king driven to the edge, so no strict-edge run starts.
bool IsBlackKingDrivenToEdge(const TChessboard&) { return false; }

// Stand-in: never sees the king driven to the edge, so no edge retry runs.
bool IsBlackKingDrivenToEdgeAfterWhiteMove(const TChessboard&) { return false; }

// Stand-in: runs no strict-edge search, so the node searches on as usual.
template <int Mode, bool LogMoves>
TSearchResult RunFindMateWithKeepKingOnTheEdge(TChessboard&)
{
    return SR_NOMATE;
}

// Stand-in: proves nothing, so the node searches its own moves.
template <int Mode, bool LogMoves>
bool CheckFindMateWithExtraBlackBishop(TChessboard&)
{
    return false;
}

// Stand-in: adds no moves.
u8 PrependEarlierListedMoves(TChessboard&, TMove*, u8 count) { return count; }

// Stand-in: every White move, none dropped.
u8 GenerateWhiteMovesForcingReturn(TChessboard& board, TMove* out) { return GenerateFullWhiteMoveList(board, out); }

template TSearchResult RunFindMateWithKeepKingOnTheEdge<0, false>(TChessboard&);
template TSearchResult RunFindMateWithKeepKingOnTheEdge<0, true>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<0, false>(TChessboard&);
template bool CheckFindMateWithExtraBlackBishop<0, true>(TChessboard&);
