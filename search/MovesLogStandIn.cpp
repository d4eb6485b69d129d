#include "search/MovesLog.h"

// Stand-in: writes no moves log yet.
void LogMoveToMovesLog(const TChessboard&, const TMove&, u8) {}

// Stand-in: writes no moves log yet.
void LogNodeResultToMovesLog(const TChessboard&, TSearchResult) {}

// Stand-in: writes no moves log yet.
void LogLineToMovesLog(const TChessboard&, const char*) {}
