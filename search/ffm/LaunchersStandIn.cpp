#include "search/ffm/FindMateLaunchers.h"

// Stand-in: starts no threads, so the calling node searches its moves itself.
template <int Mode, bool LogMoves>
TSearchResult FindMateMultithreadingLevel(TChessboard&, u8, TMove*, bool)
{
    return SR_THREADSNOTRUN;
}

template TSearchResult FindMateMultithreadingLevel<0, false>(TChessboard&, u8, TMove*, bool);
template TSearchResult FindMateMultithreadingLevel<0, true>(TChessboard&, u8, TMove*, bool);
