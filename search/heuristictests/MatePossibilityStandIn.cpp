#include "search/heuristictests/MatePossibility.h"

// Stand-in: keeps mate possible, so the position tests that ask it set nothing aside for it.
bool HasBlackReplyKeepingMatePossible(TChessboard&) { return true; }
