#include "search/boardtests/LineOfPlayTracing.h"

#include <vector>

#include "problems/ProblemContext.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/ForcedMateStepPredicates.h"

namespace {

bool IsSearchRoot(const TChessboard& board) { return board.PliesLeft == board.RootPliesLeft; }

} // namespace

const TChessboard* FindBlackPawnMoveBoard(const TChessboard& board, int square, int maxSteps)
{
    if (IsSearchRoot(board) && (!board.Parent || !board.Problem || !board.Problem->ContinuationAnalysisActive)) return nullptr;
    if (!board.Parent) return nullptr;
    int s = square;
    if (board.LastMove.To == s) {
        s = board.LastMove.From;
        if (board.Parent->Fields[s] == BPAWN) return board.Parent;
    }
    int steps = 0;
    for (const TChessboard* b = board.Parent; b;) {
        if (maxSteps >= 0 && steps++ >= maxSteps) return nullptr;
        const TChessboard* p = b->Parent;
        if (!p) return nullptr;
        if (p->LastMove.To == s) {
            s = p->LastMove.From;
            if (p->Parent && p->Parent->Fields[s] == BPAWN) return p->Parent;
        }
        b = p->Parent;
    }
    return nullptr;
}

bool IsFigureFromBlackPawn(const TChessboard& board, int square) { return FindBlackPawnMoveBoard(board, square) != nullptr; }

bool TraceFigureToBlackPawnOrigin(const TChessboard& board, int square)
{
    const TChessboard* x = FindBlackPawnMoveBoard(board, square);
    if (!x) return false;
    // The pawn moved right after White took a black queen (queen: both the rook and the bishop bit) while
    // Black's move before that was quiet: not counted.
    const TChessboard* before = x->Parent;
    if (!before || !before->Parent) return true;
    const bool queenTaken = (before->Fields[x->LastMove.To] & 12) == 12;
    const bool quietBlackMove = before->Parent->Fields[before->LastMove.To] == EMPTY;
    return !(queenTaken && quietBlackMove);
}

u8 TraceRootFigureSquare(const TChessboard& board, int square)
{
    std::vector<const TChessboard*> chain;
    for (const TChessboard* b = &board; b->Parent; b = b->Parent) chain.push_back(b);
    if (chain.size() < 2) return (u8)square;
    int s = square;
    for (size_t i = chain.size() - 1; i-- > 0;) {
        const TMove& move = chain[i]->LastMove;
        if (move.From == s) s = move.To;
        else if (move.To == s) return 255;
    }
    return (u8)s;
}

u8 AddDontLetFigureUnblockSquare(TChessboard& board, int square)
{
    const u8 index = AddDontLetFigureUnblockField(board, (u8)square);
    // The list operation may switch the heuristic on although it lists nothing (a refused addition). The
    // parameters are made afresh then too: left as they were, the board would search under Heur with the
    // heuristic on and parameters made without it, and its heuristic results would be filed in a sub-register
    // whose key (Heur, HeurParams) is not the setting they were found under.
    board.HeurParams = ComputeHeurParams(board);
    return index;
}
