// The root moves of a position under SH_SEASNAKE in the order of the sea-snake plan: the moves of the
// plan's own list first, in its order, then every other root move in the order of the evaluated list, each
// with its answer count as its sort key.
#pragma once
#include <map>
#include <vector>

#include "core/Chessboard.h"

// Root moves filed under their adjusted answer counts, ascending keys (-1: refused by the evaluation).
using TAnswerCountMap = std::map<i32, std::vector<TMove>>;

// The key of the first entry, in ascending key order, whose moves hold `move` (from, to and promotion figure
// compared). Throws "Error in GetAnswerCountFromMap!" when no entry holds it: every move looked up comes from
// the evaluated root list, so that only signals an inconsistency of the caller.
i32 GetAnswerCountFromMap(const TMove& move, const TAnswerCountMap& map);

// Writes the root moves `moves[0..count)` (the evaluated list, every move filed in `answerCounts`) back into
// `moves` in the sea-snake order and returns their number: the plan's moves first, in its order, then the
// root moves the plan does not hold. No root move is lost; a plan move that is no root move (one the tablebase
// cut) keeps its place with the generator's bytes. `moves` has room for a full move list. The island data of
// the root is prepared first. A stop or skip met inside leaves the evaluated order.
u8 OrderRootMovesBySeaSnake(TChessboard& board, u8 count, TMove* moves, const TAnswerCountMap& answerCounts);
