/*
 * Lists legal moves and counts move trees by making each generated move on a copy of the board and
 * letting the move maker decide whether it was legal. The copy lives in the ply stack or, failing
 * that, in a local board of the caller. Moves are never taken back: the next sibling simply
 * overwrites the child.
 */
#include "bench/Perft.h"

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

// The very lists the search nodes generate, so that perft counts check what the search plays.
u8 GenerateMoves(const TChessboard& b, TMove* out)
{
    return b.IsWhiteToMove() ? GenerateFullWhiteMoveList(b, out) : GenerateFullBlackMoveList(b, out);
}

TChessboard* ChildOf(TChessboard& b, TChessboard& local)
{
    // A slot that is the board itself can't be used: the move would destroy the parent from which
    // the remaining moves are still to be copied.
    TChessboard* child = b.PlyStack ? b.PlyStack->ChildSlot(b.PliesLeft) : &local;
    return child == &b ? &local : child;
}

} // namespace

bool MakeMoveAsChess(TChessboard& parent, TChessboard& child, TMove move)
{
    // The makers get a pointer to the move and may change it, so the capture test and the second
    // attempt work from this copy.
    const TMove original = move;
    child = parent;
    child.Parent = &parent;
    if (parent.IsWhiteToMove()) {
        if (child.MakeWhiteMove(&move)) return true;
        // Only captures meet the material refusals; anything else was illegal.
        const bool capture = parent.Fields[original.To] != EMPTY ||
                             (parent.Fields[original.From] == WPAWN && SquareFile(original.From) != SquareFile(original.To));
        // A pawn that changes file onto an empty square, such as e5 to d6, captures en passant.
        if (!capture) return false;
        move = original;
        child = parent;
        child.Parent = &parent;
        return child.MakeWhiteMoveForGUI(&move);
    }
    const i8 result = child.MakeBlackMove(&move, false);
    // 1 is a legal move and 0 an illegal one; a negative result sends the move to the second maker
    // on a fresh copy.
    if (result >= 0) return result == 1;
    move = original;
    child = parent;
    child.Parent = &parent;
    return child.MakeBlackMoveForGUIVariant(&move) == 1;
}

std::vector<TMove> ListLegalMoves(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateMoves(board, moves);
    std::vector<TMove> legal;
    TChessboard local;
    for (int i = 0; i < n; ++i) {
        TChessboard* child = ChildOf(board, local);
        if (MakeMoveAsChess(board, *child, moves[i])) {
            TMove m = moves[i];
            m.SortKey = 0;
            legal.push_back(m);
        }
    }
    return legal;
}

u64 Perft(TChessboard& board, int depth)
{
    if (depth <= 0) return 1;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateMoves(board, moves);
    u64 nodes = 0;
    TChessboard local;
    for (int i = 0; i < n; ++i) {
        TChessboard* child = ChildOf(board, local);
        if (!MakeMoveAsChess(board, *child, moves[i])) continue;
        // At depth 1 the move is still made, because only that shows it to be legal, but the
        // recursive call is saved.
        nodes += depth == 1 ? 1 : Perft(*child, depth - 1);
    }
    return nodes;
}
