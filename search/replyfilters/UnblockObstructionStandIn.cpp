#include "search/replyfilters/UnblockObstruction.h"

// Stand-in: finds no obstruction yet (the watched figures' lines are not walked), so no reply is scored for it.
u8 TestDontLetFigureUnblockObstruction(TChessboard&, u8, u8) { return 0; }
