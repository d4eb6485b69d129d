// The last heuristic sections of the position test: the reduction to a register position, the black
// figure kept on the main diagonal, the sea snake and the sweeping White rook.
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/kingwalks/BlackKingZoneCounts.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/quickmates/GlobalRegisterReduction.h"

namespace {

// Blockers are ignored, and a square counts as diagonal to itself because both differences are 0.
// For c1 and f4 both are 3.
bool OnDiagonal(int a, int b)
{
    return AbsInt(SquareFile(a) - SquareFile(b)) == AbsInt(SquareRank(a) - SquareRank(b));
}

// The short search S of these sections: a mate keeps the position, none breaks the heuristic.
TSectionOutcome ShortSearch(TChessboard& b) { return HasShortWhiteMate(b) ? TSectionOutcome::Keep : TSectionOutcome::Prune; }

} // namespace

TSectionOutcome TestRegisterReductionOrTriangles(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (b.PliesLeft <= 17 || b.BlackPawns >= 4 || BlackFigureCount(b) + WhiteFigureCount(b) >= 5 || b.WhiteKnights > 1)
        return TSectionOutcome::Continue;
    if (IsBlackPawnNextToBlackKing(b)) return TSectionOutcome::Continue;
    // The reduction test works on the live board, so the copy is put back before either verdict
    // and later code sees the same position. The copy covers the board's own members, not the ply
    // stack it points to.
    const TChessboard saved = b;
    const bool reduced = IsReducibleToGlobalRegisterPosition(b);
    b = saved;
    return reduced ? TSectionOutcome::Prune : TSectionOutcome::Continue;
}

TSectionOutcome TestMainDiagonal(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack || !b.Parent) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if (s.MainDiagonalBlackField >= 64 || !(b.Heur & SH_KEEPKINGONTHEEDGE) || !s.KeepKingOnTheEdgeStrict) return TSectionOutcome::Continue;
    // Follows the figure from its recorded root field to where it stands now; 64 or more means
    // there is no such square, and the first test below is skipped.
    const int t = b.TraceFigureFromRoot(s.MainDiagonalBlackField);
    const int to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    const int king = b.BlackKingSquare();
    // Once the traced figure is off the king's diagonals, the landing square of Black's last move
    // decides. If White attacks that square and Black does not cover it, and no free white pawn is
    // the attacker, control falls through to the bishop test; otherwise only a mate in one avoids
    // the prune.
    if (t < 64 && !OnDiagonal(t, king)) {
        if (IsFieldAttackedByFreeWhitePawn(b, tf, tr) || !IsFieldAttackedByWhite(b, tf, tr) || b.IsFieldAttackedByBlack(tf, tr))
            return HasWhiteMateInOneWithMakeMove(b) ? TSectionOutcome::Keep : TSectionOutcome::Prune;
    }
    // The parent board shows what stood on the target, so this means Black has just taken a white
    // bishop.
    if (b.Parent->Fields[to] == WBISHOP) {
        if (to != king && !OnDiagonal(to, king)) return TSectionOutcome::Continue;
        // This comes before the check for the traced figure, so even that figure's capture is
        // pruned when White does not attack the square.
        if (!IsFieldAttackedByWhite(b, tf, tr)) return TSectionOutcome::Prune;
        if (to == t) return TSectionOutcome::Continue;
        return ShortSearch(b);
    }
    return TSectionOutcome::Continue;
}

TSectionOutcome TestSeaSnake(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // Kept while a deepening search or the iterative-deepening mate probe runs (each has its own nesting count;
    // the deepening's running flag is only ever set inside its count).
    if (s.DeepeningNesting != 0 || s.MateProbeNesting != 0) return TSectionOutcome::Keep;
    const int to = b.LastMove.To;
    // Looks at the figure after the move, so a pawn that has just become a queen is tested as
    // well.
    if (b.Fields[to] != BQUEEN || IsFieldAttackedByWhite(b, SquareFile(to), SquareRank(to))) return TSectionOutcome::Continue;
    bool v;
    if (s.SeaSnakeOnlyAfterCount == 0) {
        v = b.HasWhiteMateInOne();
    } else {
        // The mate in one is tried first, so the wider search runs only when it fails. With a zero
        // SeaSnakeOnlyAfterCount that wider search is not used at all.
        if (b.HasWhiteMateInOne()) return TSectionOutcome::Keep;
        v = HasShortWhiteMate(b);
    }
    return v ? TSectionOutcome::Keep : TSectionOutcome::Prune;
}

TSectionOutcome TestSweepingWhiteRook(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack || !b.Parent) return TSectionOutcome::Continue;
    const int from = b.LastMove.From, to = b.LastMove.To;
    // The mover is read from the parent because its start square is empty by now. A bishop on the
    // black king's square colour is left alone.
    if (b.Parent->Fields[from] != BBISHOP || SquareColour(to) == SquareColour(b.BlackKingSquare())) return TSectionOutcome::Continue;
    const TChessboard* root = b.PlyStack->SearchState.Data.RootBoard;
    if (!root) return TSectionOutcome::Continue;
    const int r = GetOriginalFieldOfFigure(b, to);
    if (r >= 64) return TSectionOutcome::Continue;
    // The bishop came from a pawn, so it has no starting diagonals to compare and the short search
    // decides directly.
    if (root->Fields[r] == BPAWN) return ShortSearch(b);
    // 255 stands for no neighbour. One is looked up only if the bishop began directly beside its
    // king on a file or rank, such as d8 beside e8, and both squares are taken from the root
    // position.
    int v = 255;
    const int rk = root->BlackKingSquare();
    if (KingDistance(rk, r) == 1 && (SquareFile(rk) == SquareFile(r) || SquareRank(rk) == SquareRank(r)))
        v = FindDiagonalNeighbourNextToBlackKing(*root, r);
    // The search runs only if the bishop has left the diagonals of its origin, and of the
    // neighbour if there is one. From c8 to d5 the differences are 1 and 3, so it has left them;
    // on e6 they are 2 and 2, so it has not.
    if (r != to && !OnDiagonal(r, to) && (v >= 64 || (v != to && !OnDiagonal(v, to))) &&
        !CanWhiteSafelyMoveToField(b, SquareFile(to), SquareRank(to)))
        return ShortSearch(b);
    return TSectionOutcome::Continue;
}
