// The reduced reply filter of the short mate searches.
#pragma once
#include "core/Chessboard.h"

// (node, generated replies) Keeps and orders the replies for a short mate search; returns how many
// to search (the kept prefix), or a negative value when the node is cut.
int FilterAndOrderReducedReplies(TChessboard& board, u8 count, TMove* replies);
