// Short look-ahead searches of the White move preparation for promotions and material gains.
#pragma once
#include "search/quickmates/MaterialGainLookAheads.h"
#include "search/quickmates/PromotionRaceSearch.h"
