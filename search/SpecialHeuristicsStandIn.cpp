#include "search/FullMoveLists.h"
#include "search/SpecialHeuristicServices.h"

// Stand-in: allows no triangle moves, so the node searches every White move.
u8 GetZugzwangTrianglesWhiteMoves(TChessboard&, TMove*) { return 0; }

// Stand-in: every White move, nothing proved.
TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& board, TMove*, TMove* out)
{
    return {GenerateFullWhiteMoveList(board, out), 0};
}
