// Board tests the defender reply filters share with the special heuristics and the move preparation.
#pragma once
#include "search/BlackThreatClassification.h"
#include "search/WhiteSafeChecks.h"
