#include "search/CandidateLookAheads.h"

// Stand-in: never claims a released pawn (the blocked-figures probes it needs are not built yet).
bool DidWhiteMoveReleaseBlackPawn(TChessboard&) { return false; }
