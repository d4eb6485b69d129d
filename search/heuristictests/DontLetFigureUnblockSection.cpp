// The SH_DONTLETFIGUREUNBLOCK section of the position test: listed black figures that are blocked or block
// their own king should stay where they are. Built here are the section's frame and its entry rules: the
// preface, the rule for a listed figure's first move of the line, and the tolerances of the full rule set.
// The compensation count and the mate searches that would decide the entries none of the tolerances covers
// are not built in this version: such an entry is tolerated (the heuristic passes only search more).
//
// The section writes only the tested board (its list), the ply stack and the move record of its thread: the
// parent may belong to the boards of another thread.
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/heuristictests/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/movepreparation/PawnEndingTests.h"
#include "search/predicates/AttackAndReach.h"
#include "search/predicates/PromotionBreakthrough.h"
#include "search/predicates/TrappedFigures.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/probes/WhitePromotionTests.h"

namespace {

constexpr u8 kCleared = 255;

bool TookWhiteOfficer(const TChessboard& b)
{
    const u8 taken = b.Parent->Fields[b.LastMove.To];
    return IsWhiteFigure(taken) && FigureType(taken) >= 4;
}

bool IsHanging(const TChessboard& b, int f, int r)
{
    return IsFieldAttackedByFreeWhitePawn(b, f, r) || (IsFieldAttackedByWhite(b, f, r) && !b.IsFieldAttackedByBlack(f, r));
}

// Officers White has won, net, since the first board of the line.
int CompensationCount(const TChessboard& b)
{
    return StartFigureCount(b, false) - StartFigureCount(b, true) - BlackFigureCount(b) + WhiteFigureCount(b);
}

void Mark(TSpecialHeuristicsTestContext& c)
{
    if (c.Move) c.Move->Promotion |= KeepMark;
}

// The full rules for entry i, whose figure the last move put on its target. Prune only by rules built here.
TSectionOutcome FullRulesForEntry(TSpecialHeuristicsTestContext& c, int i, bool nearlyMated)
{
    TChessboard& b = c.Board;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    const u8 figure = b.Fields[to];
    const bool released = KingDistance(to, s.UnblockCurrentFields[i]) >= 2;
    const u8 taken = b.Parent->Fields[to];
    if (figure & 0x08) {
        if (IsCornerField(tf, tr) && FigureType(taken) <= FT_PAWN) return TSectionOutcome::Continue;  // R1
        if (!released) return TSectionOutcome::Continue;                                             // R2
        if (TookWhiteOfficer(b)) return TSectionOutcome::Continue;                                   // R5: decided later
        if (IsFieldAttackedByFreeWhitePawn(b, tf, tr) ||
            (IsFieldAttackedByWhite(b, tf, tr) && (!b.IsFieldAttackedByBlack(tf, tr) || CanWhiteForcePromotionAfterMove(b, (u8)to))))
            Mark(c);                                                                                  // R6
        return TSectionOutcome::Continue;                                                            // R7: decided later
    }
    if (figure == BPAWN && nearlyMated) return TSectionOutcome::Continue;  // O1
    bool took = TookWhiteOfficer(b);                                       // O2
    if ((b.Heur & SH_SWEEPINGWHITEROOK) == 0 && !took && (to < 9 || tf == 0 || tf == 7 || to > 54)) return TSectionOutcome::Continue;  // O5
    if (!released) return TSectionOutcome::Continue;                                                                                 // O6
    if (b.WhiteQueens > 0 && b.BlackKingEdgeDistance() == 0 && WhiteFigureCount(b) >= 2 &&
        b.BlackQueens - CountTrappedBlackQueens(b) + b.BlackRooks == CountTrappedBlackRooks(b) && CompensationCount(b) > 0) {
        // O8: the entry leaves the list for the rest of this line, in this board's own list.
        const TChessboard* g = b.Parent->Parent;
        if (!g || g->Fields[b.Parent->LastMove.To] == EMPTY) b.DontLetFigureUnblock[i] = kCleared;
        return TSectionOutcome::Continue;
    }
    if (IsHanging(b, tf, tr) && !took) Mark(c);  // O9
    (void)took;
    return TSectionOutcome::Continue;  // O10 to O12: tolerated until the decisions are built
}

} // namespace

TSectionOutcome TestDontLetFigureUnblock(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack || !b.Parent) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // Preface.
    const int free = FreeFieldsOfLiftedBlackKing(b);
    const bool late = s.bSaveQueenRookLate != 0;
    if (late && BlackFigureCount(b) < 2 && free < 2) return TSectionOutcome::Continue;
    const bool nearlyMated = late && b.BlackPawns <= 4 && free <= 1;
    if (WhiteFigureCount(b) == 0) {
        const int p = (i8)FindLastWhitePawnSquare(b);
        if (p < 32) return TSectionOutcome::Prune;
        if (p < 40 && HasBlackNonPawnLegalMove(b)) return TSectionOutcome::Prune;
    }
    const int from = b.LastMove.From, to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    const int count = std::min<int>(s.UnblockCount, 8);
    if (!s.bUnblockListPerBoard) {
        // The first move of a listed figure in the line.
        for (int i = 0; i < count; ++i) {
            if (s.UnblockCurrentFields[i] != from) continue;
            bool arrived = false;
            for (const TChessboard* a = b.Parent; a && a->Parent && !arrived; a = a->Parent) arrived = a->LastMove.To == from;
            if (arrived) continue;
            if (SearchChecksOnlyMateStep(b, 7)) return TSectionOutcome::Keep;
            if (TookWhiteOfficer(b) || b.IsFieldAttackedByBlack(tf, tr) || !IsFieldAttackedByWhite(b, tf, tr)) return TSectionOutcome::Prune;
        }
        return TSectionOutcome::Continue;
    }
    for (int i = 0; i < count; ++i) {
        if (b.DontLetFigureUnblock[i] == kCleared || b.DontLetFigureUnblock[i] != to) continue;
        const TSectionOutcome o = FullRulesForEntry(c, i, nearlyMated);
        if (o != TSectionOutcome::Continue) return o;
    }
    return TSectionOutcome::Continue;
}
