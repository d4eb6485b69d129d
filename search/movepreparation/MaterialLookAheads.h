// Short look-ahead searches of the White move preparation for promotions and material gains.
#pragma once
#include "search/movepreparation/MaterialGainLookAheads.h"
#include "search/movepreparation/PromotionRaceSearch.h"
