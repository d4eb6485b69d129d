// Services of the special heuristics and the position predicates that the solve driver calls around
// its passes: the choice of heuristics for the root, their relaxation between passes, and the small
// move-set tests of the first moves.
#pragma once
#include "core/Chessboard.h"

struct TKeyMoveList;

// Chooses the special heuristics of the root (Heur, HeurParams, ply-stack settings, node flags) and orders
// the first moves for the passes; returns the number of moves to search, 0 when there is nothing to
// search (material that cannot mate, or a declined heuristics prompt, which stops the solve). Every move
// given stays among the returned ones (refused moves last). outValue: the look-up result of the move-list
// preparation when it ordered the moves without front moves (the number of leading moves proved to mate),
// else 0.
i32 SolvePosition(TChessboard& board, u8 count, TMove* moves, i32& outValue);

// How many relaxation steps TryRelaxSpecialHeuristics would take, and how many of them count as a
// further pass; board and ply stack are left as they were.
struct TRelaxationCounts {
    u64 Steps = 0;
    u64 NegativeSteps = 0;
};
void FinishPassAndRelaxHeuristics(TChessboard& board, TRelaxationCounts& counts, bool flag);

// Relaxes the active special heuristics one step: 0 when nothing is left to relax, negative for a step
// that also counts as a further pass.
i8 TryRelaxSpecialHeuristics(TChessboard& board);

// Removes from the moves every move the list holds (same from, to and promotion figure), keeping the
// order of the others; returns the new count.
u8 RemoveListedMoves(u8 count, TMove* moves, const TKeyMoveList& list);

// Drops SH_KEYWHITEFIGURE, then SH_FINDFORCEDMATE, from the board, recomputing HeurParams after each
// bit that was set; without either bit the board is left as it is.
void ClearKeyWhiteFigureAndFindForcedMateHeuristics(TChessboard& board);

// The move is among the White first moves after which the sea-snake pattern applies (same from, to and
// promotion figure; the sort key is not compared), or that set is empty.
bool IsMoveInProblemMoveSet(const TChessboard& board, const TMove& move);

// With the ply stack's preliminary flag and SH_FINDFORCEDMATE: the strict edge heuristics in their
// initial-pass form (the flags before it saved in the ply stack). Defined with the FindForcedMate
// board helpers (search/probes/FindForcedMateBoardHelpers.cpp); false when nothing was changed.
bool ApplyInitialPassEdgeHeuristics(TChessboard& board);

// (ReplaceKeepKingOnTheEdgeForQueenAndBishop: search/boardtests/SolveDriverHelpers.h; HasBlackBishopEnoughMoves:
// search/shortsearches/OneColourPlay.h)
