// Stand-in: answers by the plain two-move search and does not store the answer in the register yet.
#include "search/RegisterBackedMates.h"

#include "search/MateInTwo.h"

bool HasWhiteMateInTwoExtended(TChessboard& board) { return HasWhiteMateInTwo(board); }
