// Stand-in: never declares Black's counterplay stopped yet.
#include "search/BlackCounterplay.h"

bool IsBlackCounterplayStopped(TChessboard&) { return false; }
