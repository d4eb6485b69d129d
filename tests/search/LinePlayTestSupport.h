// Lines of play for the probe tests: moves given as long algebraic text are made one after the
// other in the ply stack's slots, so each board of the line keeps its parent chain (repetitions,
// castling rights, the last move).
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"

// The board after the moves (each must be legal), or null with a test failure.
inline TChessboard* PlayLine(TChessboard& root, std::initializer_list<const char*> moves)
{
    TChessboard* board = &root;
    for (const char* text : moves) {
        TChessboard* next = nullptr;
        for (const TMove& m : ListLegalMoves(*board)) {
            if (LongAlgebraic(m) != text) continue;
            next = board->PlyStack->ChildSlot(board->PliesLeft);
            if (!MakeMoveAsChess(*board, *next, m)) next = nullptr;
            break;
        }
        if (!next) {
            ADD_FAILURE() << "move " << text << " is not legal in " << FieldsText(*board);
            return nullptr;
        }
        board = next;
    }
    return board;
}

// The boards with White to move from the end of a played line up to its root, the end first.
inline std::vector<TChessboard*> WhiteToMoveBoardsUp(TChessboard* end)
{
    std::vector<TChessboard*> nodes;
    for (TChessboard* b = end; b; b = b->Parent)
        if (b->IsWhiteToMove()) nodes.push_back(b);
    return nodes;
}

// The legal move with the given text in the board's own list.
inline TMove LegalMove(TChessboard& board, const char* text)
{
    for (const TMove& m : ListLegalMoves(board))
        if (LongAlgebraic(m) == text) return m;
    ADD_FAILURE() << "move " << text << " is not legal in " << FieldsText(board);
    return TMove{0, 0, 0, 0};
}

// The legal replies of the side to move whose child leaves White no mate within `moves` moves by
// plain play (the child gets enough plies for the question).
inline std::vector<TMove> RepliesAvoidingMateByPlay(TChessboard& board, int moves)
{
    std::vector<TMove> escapes;
    for (const TMove& reply : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, reply)) continue;
        auto roomy = WithPlies(*child, 2 * moves + 1);
        if (!HasMateWithinByPlay(roomy->Root(), moves)) escapes.push_back(reply);
    }
    return escapes;
}
