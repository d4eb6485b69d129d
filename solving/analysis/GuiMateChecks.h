// Short questions about a position that the analyses, the position details panel and the tools answer
// without a solve: does White mate in one or two, does the material allow a mate at all, do all of Black's
// replies run into a mate the registers already know, which White moves keep such a mate.
//
// Every routine works on the caller's board and builds its child positions in the board's ply stack (the
// child of a board with p plies left goes into the slot for p), so the board needs a ply stack. The
// temporary register of the board's thread and the global register are only read; nothing is stored and
// the solving state is not touched. Moves are played as the search plays them; a move that the search's
// move makers refuse while it is legal (a special-heuristic or mode rule of the board) is played again as
// the user would play it, so that no rule of a heuristic can turn a known mate into a wrong verdict.
#pragma once
#include <vector>

#include "core/Chessboard.h"

// White to move: White mates at once (HasWhiteMateInOne on the same board).
bool HasWhiteMateInOneForGUI(TChessboard& board);
// White to move: White has a move after which every legal Black reply is answered by a mate in one (a move
// that mates at once counts; a stalemating move does not).
bool HasWhiteMateInTwoForGUI(TChessboard& board);
// White to move: 1 when the material is one of the thin classes and its short test finds the mate, 0 when
// no mate exists in that class or none is found, -1 when the material is not covered.
i8 ScantMaterialMateTest(TChessboard& board);
// Black to move: 1 when every legal Black reply is known to be mated within `depth` plies (or Black is
// mated), 0 when a reply is known to escape, White can no longer mate after one, or Black is stalemated,
// -1 when no reply is known to escape but some stay undecided. depth 0 stands for the board's plies left
// minus 1. "Known" means proved: a mate of the temporary register's own table, a mate in one on the board,
// or a mate length of the precalculated data.
i8 ProbeBlackRepliesForGUI(TChessboard& board, u16 depth);
// White to move: the first White move, in generation order, after which ProbeBlackRepliesForGUI answers 1
// with depth - 2; the empty move when there is none or the board may not use the registers. depth 0 stands
// for the board's plies left.
TMove FindWhiteMoveWithKnownMate(TChessboard& board, u16 depth = 0);
// White to move, the temporary register knowing the position as a mate within its plies left: without a
// list, the first White move after which every reply is known mated within the plies left - 2; with a list,
// every such move appended in generation order. `count` (may be null) receives the number found; the result
// is the first one found, or the empty move (count 0) when none is or the position does not qualify.
TMove ListWhiteMovesWithKnownMate(TChessboard& board, std::vector<TMove>* list, u8* count);
