// What the search nodes ask of the special heuristics: the move lists that replace White's ordinary
// list. (The parameters of a heuristic set come from ComputeHeurParams.)
#pragma once
#include <atomic>

#include "core/Chessboard.h"

// The one or two White moves SH_ZUGZWANGTRIANGLES allows; returns their count.
u8 GetZugzwangTrianglesWhiteMoves(TChessboard& board, TMove* out);

struct TSeaSnakeMoves {
    u8 Count;
    // Set only when the first move of the list mates within the node's plies, or (count 0) a search inside
    // proved the node mated within them: proved, not guessed.
    u8 MateFound;
    // A stop or skip addressed the thread: the node leaves as on a stop, and the empty list means nothing.
    u8 Left;
};
// White's move list under SH_SEASNAKE (scratch: room for one move list).
TSeaSnakeMoves GenerateSeaSnakeWhiteMoves(TChessboard& board, TMove* scratch, TMove* out);

// Test hook (null in the program): called with every node the sea-snake list decides (MateFound), with the
// move it names (from and to 255 when a search inside proved the node without a move list) and the node's
// plies, so that a test can check each with an exact search.
using TSeaSnakeDecisionAudit = void (*)(const TChessboard& board, const TMove& move, u16 plies);
extern std::atomic<TSeaSnakeDecisionAudit> SeaSnakeDecisionAuditHook;

// Test hook (null in the program): called once the king's route over the island is chosen, with its
// turn-back flag and next square, before the list is built; a test can land a stop right there.
using TSeaSnakeRouteAudit = void (*)(const TChessboard& board, u8 turnBack, u8 next);
extern std::atomic<TSeaSnakeRouteAudit> SeaSnakeRouteAuditHook;
