// White's mate in one that records its mating move in the ply stack.
#include "search/boardfacts/RefusedSquaresMate.h"

#include "core/PlyStack.h"

bool HasWhiteMateInOneWithRefusedSquares(TChessboard& board)
{
    TMove mating{};
    if (!board.FindWhiteMateInOne(&mating)) return false;
    if (board.PlyStack) board.PlyStack->SearchState.Data.LastMatingMove = mating;
    return true;
}
