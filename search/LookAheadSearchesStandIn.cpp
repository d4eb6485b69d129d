#include "search/LookAheadSearches.h"

// Stand-in: finds no forcing line yet (the evaluator then counts the capture as an escape).
bool LookAheadAttackerSearch(TChessboard&, u16) { return false; }
// Stand-in: reports no blocked figure yet (the evaluator then leaves the king moves as they are).
u8 FindBlockedBlackFiguresAfterBlackMove(TChessboard&, const TMove&) { return 0; }
