/*
 * Helps the solve driver swap one heuristic for another, find a listed white pawn with a clear way
 * forward, and see whether black figures can make room. The release test looks at the black
 * neighbours of a figure and passes each to CanBlackFigureStepAway, which submits single steps to
 * the free-move test. The functions that read the search state dereference the ply stack directly,
 * so the board must have one.
 */
#include "search/boardtests/SolveDriverHelpers.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/FreeMoveTest.h"

namespace {

// The order matters: SliderDirections takes entries 0 to 3 as the diagonals and 4 to 7 as the
// straight lines.
constexpr int kDirections[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The first and one-past-last index into kDirections of the figure's own step directions.
bool SliderDirections(u8 code, int& first, int& last)
{
    switch (FigureType(code)) {
    case FT_BISHOP: first = 0, last = 4; return true;
    case FT_ROOK: first = 4, last = 8; return true;
    case FT_QUEEN: first = 0, last = 8; return true;
    default: return false;
    }
}

bool BlackStepIsFree(const TChessboard& board, int from, int to) { return PassesFreeMoveTest<false>(board, from, to); }

} // namespace

bool ReplaceKeepKingOnTheEdgeForQueenAndBishop(TChessboard& board)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (s.FFMCustomRelaxationSteps != 0 || !(board.Heur & SH_KEEPKINGONTHEEDGE) || !s.KeepKingOnTheEdgeStrict) return false;
    if (board.WhiteQueens != 1 || board.WhiteBishops != 1 || board.WhiteRooks != 0 || board.WhiteKnights != 0) return false;
    board.Heur = (board.Heur & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    // Computed only after the flags have changed, since the board handed over must already carry
    // the new heuristic.
    board.HeurParams = ComputeHeurParams(board);
    return true;
}

bool HasFreeListedPawnNearFile(const TChessboard& board, int field)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const int file = SquareFile(field);
    for (int i = 0; i < s.SeaSnakeWhiteFigureCount && i < 23; ++i) {
        if (s.SeaSnakeWhiteFigureFields[i] > 63) continue;
        // The list holds squares from the search root, so each is traced to where the figure
        // stands now; results above 63 are skipped.
        const int p = board.TraceFigureFromRoot(s.SeaSnakeWhiteFigureFields[i]);
        if (p > 63) continue;
        const int pf = SquareFile(p);
        if (AbsInt(pf - file) > 1) continue;
        bool free = true;
        for (int r = SquareRank(p) + 1; r < 8 && free; ++r) {
            const u8 code = board.Fields[MakeSquare(pf, r)];
            if (code != EMPTY && code != WKING) free = false;
            else if (r > SquareRank(p) + 1 && ((pf > 0 && board.Fields[MakeSquare(pf - 1, r)] == BPAWN) ||
                                                (pf < 7 && board.Fields[MakeSquare(pf + 1, r)] == BPAWN)))
                free = false;
        }
        if (free) return true;
    }
    return false;
}

bool CanBlackFigureStepAway(const TChessboard& board, int, int field)
{
    const u8 code = board.Fields[field];
    const int f = SquareFile(field), r = SquareRank(field);
    if (code == BKING) return BlackKingHasFlightSquare(board, board.BlackKingFile, board.BlackKingRank);
    if (code == BPAWN) {
        if (r == 0) return false;
        if (board.Fields[field - 8] == EMPTY && BlackStepIsFree(board, field, field - 8)) return true;
        // The file checks prevent wrapping around the edge: from a4, square 24, subtracting 9
        // would give 15, which is h2.
        if (f > 0 && IsWhiteFigure(board.Fields[field - 9]) && BlackStepIsFree(board, field, field - 9)) return true;
        if (f < 7 && IsWhiteFigure(board.Fields[field - 7]) && BlackStepIsFree(board, field, field - 7)) return true;
        return false;
    }
    if (code == BKNIGHT) {
        for (int j = 0; j < KnightJumps.Count[field]; ++j) {
            const int to = field + KnightJumps.Offsets[field][j];
            if (!IsBlackFigure(board.Fields[to]) && BlackStepIsFree(board, field, to)) return true;
        }
        return false;
    }
    int first = 0, last = 0;
    // The colour must be checked too, because SliderDirections looks only at the figure type.
    if (!IsBlackFigure(code) || !SliderDirections(code, first, last)) return false;
    for (int d = first; d < last; ++d) {
        const int tf = f + kDirections[d][0], tr = r + kDirections[d][1];
        if (!IsOnBoard(tf, tr)) continue;
        const int to = MakeSquare(tf, tr);
        // Only the adjacent square in each direction is tried, not longer moves.
        if (!IsBlackFigure(board.Fields[to]) && BlackStepIsFree(board, field, to)) return true;
    }
    return false;
}

bool CanBlackNeighbourReleaseFigure(const TChessboard& board, int field)
{
    const u8 code = board.Fields[field];
    if (!IsBlackFigure(code)) return false;
    const int f = SquareFile(field), r = SquareRank(field);
    if (code == BKNIGHT) {
        for (int j = 0; j < KnightJumps.Count[field]; ++j) {
            const int to = field + KnightJumps.Offsets[field][j];
            if (IsBlackFigure(board.Fields[to]) && CanBlackFigureStepAway(board, field, to)) return true;
        }
        return false;
    }
    int first = 0, last = 0;
    // Pawns and kings have no slider directions, so they end here with false.
    if (!SliderDirections(code, first, last)) return false;
    for (int d = first; d < last; ++d) {
        const int nf = f + kDirections[d][0], nr = r + kDirections[d][1];
        // The neighbour must have a further square behind it: for a rook on b1 the neighbour on a1
        // is passed over, as vacating it would open nothing beyond. This also guarantees that the
        // neighbour itself is on the board.
        if (!IsOnBoard(f + 2 * kDirections[d][0], r + 2 * kDirections[d][1])) continue;
        const int neighbour = MakeSquare(nf, nr);
        if (IsBlackFigure(board.Fields[neighbour]) && CanBlackFigureStepAway(board, field, neighbour)) return true;
    }
    return false;
}
