// A depth-limited AND-OR search in which White moves only its queen: White succeeds by reaching a
// target position, by winning the black queen safely, or by a check that forces the target; every
// black reply must be answered. The proof is kept as a tree of moves. Moves are made on copies in the
// thread's ply stack; the given board is never changed.
#pragma once
#include <vector>

#include "core/Chessboard.h"

struct TMoveTreeNode {
    TMove Move;
    std::vector<TMoveTreeNode> Replies;
};
using TMoveTreeList = std::vector<TMoveTreeNode>;

// Appends a node for the move and returns its (empty) reply list. The list stays valid until the
// next append to `list`.
TMoveTreeList& AppendMoveTreeNode(TMoveTreeList& list, const TMove& move);
// Removes the nodes whose move has the same from- and to-square, each with its subtree; a node that
// moves up into the place of a removed one is not looked at.
void RemoveMoveTreeNodes(TMoveTreeList& list, const TMove& move);

// A search that the solve's stop reaches answers false and leaves `replies` empty.
// The nodes that the last search ended on this thread visited (its own, not those of the searches that the
// move preparation of its nodes started).
u32 QueenManoeuvreSearchNodes();

// `depth` in plies, odd with White to move (it must agree with the board's side to move). `target`:
// the 64 squares of the position to reach. With `singleReply` set (Black had one legal reply so far)
// White may also try a tempo: a pass after which the queen comes back to the same position against
// the black king's moves. The king flag is handed down while the black king keeps answering with
// the replies' king moves.
bool SearchQueenManoeuvreToPosition(TChessboard& board, u8 depth, TMoveTreeList& replies, const u8* target, u8 kingFlag,
                                    u8 singleReply);
// The twin whose Black nodes consider only the black king's moves; its White nodes go on with
// SearchQueenManoeuvreToPosition.
bool SearchQueenManoeuvreAgainstKingMoves(TChessboard& board, u8 depth, TMoveTreeList& replies, const u8* target, u8 kingFlag,
                                          u8 singleReply);
