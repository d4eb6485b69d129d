#include "solving/analysis/GuiMateChecks.h"

// Stand-in: lists no move, so the register pass of the continuation search finds nothing and the search decides.
TMove ListWhiteMovesWithKnownMate(TChessboard&, std::vector<TMove>*, u8* count)
{
    if (count) *count = 0;
    return TMove{0, 0, 0, 0};
}
