// Short look-ahead searches of the White move preparation for promotions and material gains.
#pragma once
#include "search/lookaheads/MaterialGainLookAheads.h"
#include "search/lookaheads/PromotionRaceSearch.h"
