// The core search at one depth: whether White, to move, mates within min(MaxPlies, plies left). The
// single-depth twin of DeepeningSearch (the same bookkeeping of the nested probes and the same
// blocked-pawns try), for threat tests that need only the last depth.
#pragma once
#include "core/Chessboard.h"

// The board is left as given; the nodes of the search are taken back off the problem's node counter.
template <int MaxPlies>
bool SingleDepthSearch(TChessboard& board);
