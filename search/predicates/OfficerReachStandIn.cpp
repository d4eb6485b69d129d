#include "search/predicates/OfficerReach.h"

// Stand-in: answers that an officer can go there, so the tests that ask it go on and prune no more.
bool CanWhiteOfficerReachField(const TChessboard&, int, int) { return true; }
