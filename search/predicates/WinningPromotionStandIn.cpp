#include "search/predicates/WinningPromotion.h"

// Stand-in: every position may hold a winning promotion (no node is marked as without one).
bool HasWhiteWinningPromotion(TChessboard&, bool, bool) { return true; }
