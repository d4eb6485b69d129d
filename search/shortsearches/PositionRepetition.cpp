#include "search/shortsearches/PositionRepetition.h"

#include <algorithm>
#include <cstring>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/ShortMateSearches.h"

namespace {

constexpr int E8 = 60, A8 = 56, H8 = 63;

// The move that made the board can be taken back: no pawn moved and nothing was taken.
bool IsReversible(const TChessboard& board)
{
    const TChessboard* parent = board.Parent;
    const TMove& m = board.LastMove;
    if (m.From > 63 || m.To > 63) return false;
    return FigureType(parent->Fields[m.From]) != FT_PAWN && parent->Fields[m.To] == EMPTY;
}

bool HasBlackCastlingSetUp(const TChessboard& b)
{
    return b.Fields[E8] == BKING && (b.Fields[A8] == BROOK || b.Fields[H8] == BROOK);
}

const TChessboard* RootBoardOf(const TChessboard& board)
{
    const TChessboard* root = board.PlyStack ? board.PlyStack->SearchState.Data.RootBoard : nullptr;
    return root ? root : board.GetChainRootBoard();
}

// Equal squares, and equal black castling rights where both positions could still castle.
bool IsSamePosition(const TChessboard& a, const TChessboard& b)
{
    if (std::memcmp(a.Fields, b.Fields, 64) != 0) return false;
    if (!HasBlackCastlingSetUp(a) || !HasBlackCastlingSetUp(b) || RootBoardOf(a)->Fields[E8] != BKING) return true;
    return GetBlackCastlingRights(a) == GetBlackCastlingRights(b);
}

// The first position 4, 6, 8 ... plies above the board, over reversible moves only, that equals it
// and lies within the stipulation; null when there is none. steps: plies walked up to it.
const TChessboard* FindEarlierEqualPosition(const TChessboard& board, u16 horizon, int& steps)
{
    const TChessboard* x = &board;
    steps = 0;
    for (;;) {
        const TChessboard* parent = x->Parent;
        if (!parent || !IsReversible(*x)) return nullptr;
        const TChessboard* grandparent = parent->Parent;
        if (!grandparent || !IsReversible(*parent)) return nullptr;
        x = grandparent;
        steps += 2;
        if (steps < 4 || !IsSamePosition(*x, board)) continue;
        const u16 e = x->PliesLeft;
        const bool counts = ((e ^ board.PliesLeft) & 1) == 0 && e > 0 && e <= horizon;
        return counts ? x : nullptr;
    }
}

// The plies of the earliest position a line may return to with its verdict sound. A return refutes the
// line only for the position it returned to: if White mates from there at all, White mates without
// coming back to it. That says nothing about the first moves of the search root: a first move is a key
// when it mates in the moves left, whether or not a defence goes back to the root position. So the root
// (and any position of the game before it) never counts, and every key of an all-solutions solve stays.
u16 RepetitionHorizon(const TChessboard& board)
{
    const u16 stipulation = board.Problem->StipulationPlies;
    const u16 belowRoot = board.RootPliesLeft > 0 ? (u16)(board.RootPliesLeft - 1) : 0;
    return std::min(stipulation, belowRoot);
}

} // namespace

bool IsRepetitionOfEarlierPosition(const TChessboard& child, u16 nodePlies, u16& earlierPlies)
{
    const TProblemContext& problem = *child.Problem;
    const u16 horizon = RepetitionHorizon(child);
    int steps = 0;
    const TChessboard* earlier = FindEarlierEqualPosition(child, horizon, steps);
    if (!earlier) return false;
    earlierPlies = earlier->PliesLeft;
    if (!problem.SafeMode) return true;
    // Safe mode: short lines are searched through, so that no mate is missed by a cut too early.
    if (nodePlies <= 13) return false;
    const bool inDeepening = child.PlyStack->SearchState.Data.DeepeningNesting != 0;
    const int distance = inDeepening ? steps : earlierPlies - child.PliesLeft;
    if (distance <= 4 || nodePlies > 15) return true;
    int furtherSteps = 0;
    return FindEarlierEqualPosition(*earlier, horizon, furtherSteps) != nullptr;
}

bool RepeatsEarlierPosition(const TChessboard& child)
{
    if (!child.Problem) return false;
    int steps = 0;
    return FindEarlierEqualPosition(child, RepetitionHorizon(child), steps) != nullptr;
}

const TChessboard* FindRepeatedPositionOfLine(const TChessboard& child, int& steps)
{
    return FindEarlierEqualPosition(child, RepetitionHorizon(child), steps);
}

int FindTempoLossOfLine(const TChessboard& board, const TChessboard*& equal)
{
    equal = nullptr;
    const TChessboard* x = &board;
    for (int distance = 1; distance <= 9; ++distance) {
        if (!x->Parent || !IsReversible(*x)) return -1;
        x = x->Parent;
        if (distance < 3 || (distance & 1) == 0) continue;
        if (IsSamePosition(*x, board)) {
            equal = x;
            return 1;
        }
    }
    return 0;
}
