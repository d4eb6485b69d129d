// Short look-ahead searches of the White move preparation for promotions and material gains.
#pragma once
#include "search/probes/MaterialGainLookAheads.h"
#include "search/probes/PromotionRaceSearch.h"
