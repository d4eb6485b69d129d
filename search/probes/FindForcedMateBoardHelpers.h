// Board helpers of the FindForcedMate passes: a line whose White checks went round in a circle, and
// White's candidate moves of the pass's threat level for the defender-reply filters and for the
// depth-limited search. (The softened edge heuristics of the preliminary pass,
// ApplyInitialPassEdgeHeuristics, are declared with the solve driver's services.)
#pragma once
#include "core/Chessboard.h"
#include "core/PlyStack.h"

// The plies that a proved mate is recorded with beyond the node's bound: twice the additional moves of the
// running deepening when a search of the node accepted a mate within them (the additional-moves mark),
// else 0. An allowance of 0 or below adds nothing: a negative one would file the mate as one within fewer
// plies than were proved, and the register would answer a mate nobody proved.
inline u16 FFMAdditionalMovesPlies(const TSearchStateData& s)
{
    return s.AdditionalMovesUsed != 0 && s.AdditionalMovesAllowance > 0 ? (u16)(2 * s.AdditionalMovesAllowance) : 0;
}

// At least `fullMoves` full moves since the root, every Black move of them answering a check and
// taking nothing, White having taken something and moved a knight, and the board equal to one of
// them (Black's figures taken on the way may be missing). Every caller passes 8.
bool IsKnightCheckCycle(const TChessboard& board, i16 fullMoves);

// White's candidates of the ply stack's FFMThreatLevel, in the pass's heuristics group (VerifyHeuristics
// "Yes" or custom threat levels): the full list of GenerateFFMCandidates of the level, whose level 0 is
// built in place at the search root (the legal checking moves, castling included, and with two white queens
// or more a capture of a black queen or of the checker after them); `parameter`, the threat flag, matters
// to levels 1 and 2 only; above 9 none.
u8 GenerateFFMCandidatesOfNode(TChessboard& board, TMove* out, u8 parameter);

// The defender-reply filters' form, which only asks whether the count is 0: level 0 every legal checking
// move, castling included (with none and two white queens, a capture of a black queen or of the checker),
// levels 1-9 the reply-filter form of the level's candidate generator in the pass's heuristics group
// (`parameter`, the threat flag, matters to levels 1 and 2 only), above 9 none. The search root and the
// other nodes are handled alike.
u8 DispatchFFMCandidateGenerator(TChessboard& board, TMove* out, u8 parameter);

// The second block of slots holds one board: when it serves the plies of a node's child or grandchild, a
// move made there would overwrite the board it is made from. Such a node cannot search its line and
// proves nothing.
inline bool ChildrenShareASlot(TChessboard& board)
{
    TPlyStack& stack = *board.PlyStack;
    const TChessboard* child = stack.ChildSlot(board.PliesLeft);
    return child == &board || (board.PliesLeft > 0 && stack.ChildSlot((u16)(board.PliesLeft - 1)) == child);
}
