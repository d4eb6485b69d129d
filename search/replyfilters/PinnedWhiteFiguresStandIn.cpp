#include "search/replyfilters/PinnedWhiteFigures.h"

// Stand-ins: no pinned white figure is reported lost yet (0, the closing rule then changes nothing).
int RateWhiteFiguresNextToWhiteKing(TChessboard&) { return 0; }
int RateWhiteFiguresNextToWhiteKingVariant(TChessboard&) { return 0; }
