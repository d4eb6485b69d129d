// White's mate in at most two moves: the short leaf that the whole engine asks, Black's make-move
// (through the chess core's hook table) included.
#pragma once
#include "core/Chessboard.h"

// White mates within two moves (three plies) against every legal reply. Reads the temporary register
// before it searches and stores its answer after (search/shortsearches/ShortMateSearches.h), so that a
// result found once is reused by every other search of the solve. It searches two moves whatever the
// plies still to search, from two plies on; with one ply it is the mate in one, and without a ply stack
// (no slots for the moves) only the mate in one answers.
bool HasWhiteMateInTwo(TChessboard& board);
