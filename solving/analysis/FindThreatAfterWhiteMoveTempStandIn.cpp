#include "solving/analysis/ThreatSearch.h"

// Temporary stand-in: finds no threat (the report then names none).
u16 FindThreatAfterWhiteMove(TChessboard&, TMove, TShortestMateMap&) { return 0; }
