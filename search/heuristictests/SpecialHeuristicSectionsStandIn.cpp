// Stand-ins of the sections of the position test that are not built yet: each section passes (the next
// one runs), so the test prunes nothing by them and the search only searches more.

#include "search/heuristictests/SpecialHeuristicSections.h"

TSectionOutcome TestThreeMovesToMate(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestCheckOnWhiteKing(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
