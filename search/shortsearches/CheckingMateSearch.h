// The checking-line search: a mate search in which every White move gives check and every legal Black
// reply is answered. Black's replies to a check are few, so long mates that check on every move (a queen
// driving the king along an edge, a run of discovered checks) are proved in a few thousand nodes where the
// full search wanders among quiet moves.
//
// It is a proof-number search over a tree it keeps in memory: it always expands the line that needs the
// fewest further proofs (a check leaving Black one reply costs one, three replies three), so a long narrow
// line is followed to its end while the wide ones wait. A node's position is played afresh from the root
// along its line when it is expanded.
//
// What it proves is a mate against every defence, as exact as the full search's: White's moves are only a
// subset (the checks), Black's are all of them, and a mate is a check with no legal reply. Every node is
// proved by its own children alone: no position is looked up anywhere. What it does not find proves nothing:
// a first move it leaves is searched by the passes as before. It searches with no special heuristic, stores
// nothing in the registers and counts no solve nodes. It ends early, with what it proved so far, when its
// budget of moves runs out, its tree is full, or a stop, skip or pause calls the thread back.
#pragma once
#include <memory>

#include "core/Chessboard.h"

class TCheckingMateSearch {
public:
    // `board`: White to move, with its ply stack; moves are made in the stack's slots below it. The board
    // itself is never written. `nodeBudget`: the moves it may make.
    TCheckingMateSearch(TChessboard& board, u64 nodeBudget);
    ~TCheckingMateSearch();
    TCheckingMateSearch(const TCheckingMateSearch&) = delete;
    TCheckingMateSearch& operator=(const TCheckingMateSearch&) = delete;

    // Marks in `proved` (one flag per move of the list) the first moves that force mate by checks within
    // the board's plies. With `firstOnly` it ends at the first proof. Returns the count of moves marked.
    int ProveFirstMoves(const TMove* moves, int count, bool* proved, bool firstOnly);

    // The moves made so far.
    u64 Nodes() const { return NodesUsed; }
    // The budget ran out, the tree filled, or the thread was called back: moves left unmarked may still mate
    // by checks.
    bool EndedEarly() const { return Ended; }

private:
    struct TTree;
    bool CountNode();
    TChessboard* PlayLine(u32 node);
    void Expand(u32 node);
    void ExpandWhite(u32 node, TChessboard& board);
    void ExpandBlack(u32 node, TChessboard& board);
    void Update(u32 node);

    TChessboard& Root;
    const u64 Budget;
    u64 NodesUsed = 0;
    bool Ended = false;
    std::unique_ptr<TTree> Tree;
};
