// Board tests the defender reply filters share with the special heuristics and the move preparation.
#pragma once
#include "search/pawnraces/BlackThreatClassification.h"
#include "search/probes/WhiteSafeChecks.h"
