// Sections of the position test for problems in which Black promotes: once Black has a new queen (or another
// promoted figure), White's plan needs it to stay passive. A move of the promoted figure is given up unless
// it goes where White covers it or White still mates by a short search.
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardmeasures/KingGuardTests.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/probes/IterativeDeepening.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/boardmeasures/LastMoveRecaptureTests.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

int PromotionMode(const TChessboard& b) { return b.PositionFlags & PF_BLACK_PROMOTIONS_MASK; }

// The last move took a rook or queen while the black king was not in check, and White cannot take back on
// the pinned figure's square: White's attack on the target does not count.
bool IsAttackVoid(const TChessboard& b)
{
    const TChessboard& p = *b.Parent;
    return (p.Fields[b.LastMove.To] & 0x08) && IsWhiteFigure(p.Fields[b.LastMove.To]) && p.BlackKingChecker < 0 &&
           CannotWhiteRecaptureOnTakenPinnedFigure(b);
}

// The one free field of the lifted black king can be covered by unmasking a White line.
bool CanCoverOnlyFreeField(TChessboard& b)
{
    const int king = b.BlackKingSquare();
    b.Fields[king] = EMPTY;
    CollectBlackKingFreeFields(b);
    b.Fields[king] = BKING;
    return CanWhiteUnmaskLineToField(b, b.PlyStack->SearchState.Data.BlackKingFreeFields[0]);
}

bool ParentPromotedToQueen(const TChessboard& b) { return b.Parent->LastMove.PromotionType() == FT_QUEEN; }

// The mate search M of the promoted-queen procedure.
bool MateSearchM(TChessboard& b)
{
    if (b.PliesLeft <= 1) return b.HasWhiteMateInOne();
    if (b.WhiteKingChecker < 0) return HasWhiteMateInThreeByForcingMoves(CappedCopy(b, 5));
    return HasWhiteMateInTwoExtended(CappedCopy(b, 5));
}

TSectionOutcome PromotedQueenProcedure(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    const int d = KingDistance(tf, tr, b.BlackKingFile, b.BlackKingRank);
    if (d <= 1 && WhiteFigureCount(b) > 1) return TSectionOutcome::Continue;
    // The strict mode is the "strict (less exceptions)" option. A second option bit that would make the
    // mode strict as well has no writer here: the heuristics dialog and the choice of heuristics keep one
    // strictness byte for both promoted-figure sections. So the option alone makes the strict mode, and it
    // is also what the mark of a covered move asks for.
    const bool strict = s.PromotedFiguresStrict != 0;
    const bool covered = IsFieldAttackedByWhite(b, tf, tr) && !IsAttackVoid(b);
    if (!strict) {
        if (BlackFigureCount(b) <= 1 && s.FreeBlackOfficersAtRoot > 1) return TSectionOutcome::Continue;
        if (covered) return TSectionOutcome::Continue;
        // Path A.
        if (WhiteFigureCount(b) < 3 && !s.bCanWhitePromoteSafely && CanWhitePromoteOrHasMarkedQueen(b) &&
            IsBlackKingConfinedInQueenOrPawnEnding(b))
            return TSectionOutcome::Continue;
        if (b.HasWhiteMateInOne()) return TSectionOutcome::Continue;
        const bool corner = IsCornerField(b.BlackKingFile, b.BlackKingRank);
        const int free = FreeFieldsOfLiftedBlackKing(b);
        bool runM = corner || free == 0 || ParentPromotedToQueen(b);
        if (!runM && free == 1) runM = CanCoverOnlyFreeField(b);
        if (runM && MateSearchM(b)) return TSectionOutcome::Continue;
        const int officers = b.WhiteRooks + b.WhiteQueens - 1 + b.WhiteBishops + b.WhiteKnights;
        // A flag that skips the deepening search here (keeping the position without it) has no writer in
        // this system: the deepening's own nesting marks say that a deepening runs, not that none may run.
        // So the deepening search always decides this step.
        if (b.WhiteKingChecker < 0 && b.BlackKingEdgeDistance() == 0 && DidWhitePromoteToQueenRecently(b) &&
            (officers < 3 || (officers == 3 && b.WhiteRooks == 0)) && CanSomeWhiteQueenMoveSafely(b) && DeepeningSearch<11>(b))
            return TSectionOutcome::Continue;
        return HasWhiteMateWithSingleEscapes(b, 7) ? TSectionOutcome::Continue : TSectionOutcome::Prune;
    }
    if (covered) {
        if (c.Move) c.Move->Promotion |= KeepMark;
        return TSectionOutcome::Continue;
    }
    // Path B.
    if (b.HasWhiteMateInOne()) return TSectionOutcome::Continue;
    if (!IsCornerField(b.BlackKingFile, b.BlackKingRank)) {
        const int free = FreeFieldsOfLiftedBlackKing(b);
        bool open = free >= 2;
        if (free == 1) open = !CanCoverOnlyFreeField(b);
        if (open && !ParentPromotedToQueen(b)) return TSectionOutcome::Prune;
    }
    return MateSearchM(b) ? TSectionOutcome::Continue : TSectionOutcome::Prune;
}

} // namespace

TSectionOutcome TestPromotedBlackQueen(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.Parent || !b.PlyStack || PromotionMode(b) == 0) return TSectionOutcome::Continue;
    const int to = b.LastMove.To;
    if (b.Fields[to] != BQUEEN || b.Parent->Fields[b.LastMove.From] == BPAWN) return TSectionOutcome::Continue;
    // Where Black had a queen from the start, only a queen traced back to a black pawn counts as promoted.
    // The problem keeps no flag that asks for the trace; the start position is what makes it needed: without
    // a black queen there every black queen came from a pawn, with one the queen of the start would otherwise
    // be judged as a fresh promotion and its moves pruned under a rule meant for promoted queens (a wrong
    // verdict on a line that may hold the mate).
    const TChessboard* start = b.Problem ? b.Problem->GetStartBoard() : nullptr;
    if (start && start->BlackQueens > 0 && !TraceFigureToBlackPawnOrigin(b, to)) return TSectionOutcome::Continue;
    return PromotedQueenProcedure(c);
}

TSectionOutcome TestPromotedBlackFigure(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.Parent || !b.PlyStack || PromotionMode(b) == 0) return TSectionOutcome::Continue;
    const int from = b.LastMove.From, to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    const u8 mover = b.Parent->Fields[from];
    if (mover == BPAWN || mover == BKING || !IsFigureFromBlackPawnBounded(b, to)) return TSectionOutcome::Continue;
    if (KingDistance(tf, tr, b.BlackKingFile, b.BlackKingRank) < 2 && WhiteFigureCount(b) > 1) return TSectionOutcome::Continue;
    if (b.Fields[to] == BQUEEN) return PromotedQueenProcedure(c);
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if (IsFieldAttackedByWhite(b, tf, tr) && FigureType(b.Parent->Fields[to]) <= FT_PAWN) {
        if (s.PromotedFiguresStrict && c.Move) c.Move->Promotion |= KeepMark;
        return TSectionOutcome::Continue;
    }
    if (!s.bCanWhitePromoteSafely && CanWhitePromoteOrHasMarkedQueen(b)) return TSectionOutcome::Continue;
    return b.HasWhiteMateInOne() ? TSectionOutcome::Keep : TSectionOutcome::Prune;
}
