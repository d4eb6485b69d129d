// The first stage of the edge heuristics of the choice: whether the black king is held on the edge
// (SH_KEEPKINGONTHEEDGE, strict, strict with exceptions, or plain: the king stays on the edge line) or only
// kept surrounded (SH_ASSERTBLACKKINGSURROUNDED). Many decisions rest on trial searches: the heuristic is
// kept only where White still mates under it. Step 23 heads a loop that the second stage may run once more.
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/quickmates/BlackMobilityPredicates.h"
#include "search/boardtests/ChoiceHelpers.h"
#include "search/pawnraces/ChoicePawnPredicates.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardtests/StalemateTests.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/BlackKingSurroundings.h"
#include "search/shortsearches/BlackKingZoneTests.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/boardfacts/KingZone.h"
#include "search/shortsearches/ChoiceBoardPredicates.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/trialsearches/TrialSearches.h"
#include "search/boardtests/UnblockList.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/boardtests/WhitePromotionTests.h"

// Other names of routines used here: the trial of the strict edge rule is PassesTrialSearchOnEdgeCached
// (PassesTrialSearchOnEdge uncached), its almost-strict trial alone PassesStrictEdgeTrialSearch.

namespace {

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

bool HasFirstMoveMapEntries(const TChessboard& b) { return b.Problem && b.Problem->FirstMoveMap && !b.Problem->FirstMoveMap->empty(); }

// The strict edge rule: the king may not move at all unless mated at once.
void ChooseStrictEdgeRule(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    b.Heur |= SH_KEEPKINGONTHEEDGE;
    b.Heur &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
    StateOf(b).KeepKingOnTheEdgeStrict = 1;
    choice.OPEN = 0;
}

// The trial of the strict edge rule with or without exceptions; each variant is searched at most once per
// choice (its result byte), and through the choice's trial cache.
bool PassesStrictEdgeTrial(TChessboard& b, TSpecialHeuristicsChoice& choice, u8 exceptions)
{
    u8& known = exceptions ? choice.S1 : choice.S0;
    return PassesTrialSearchOnEdgeCached(b, 1, exceptions, &known, &choice.TrialCache);
}

bool HasAlmostStrictEdgeMate(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    return b.PliesLeft >= 9 && !HasBlackFigureSafeMove(b) && PassesStrictEdgeTrialSearch(b, &choice.TrialCache);
}

// A white pawn two ranks below the black king (fifth rank or higher), with a white pawn beside it that no
// black unit can take, and the middle one safe too.
bool HasSafeWhitePawnWallBelowKing(TChessboard& b)
{
    if (b.BlackKingRank < 4) return false;
    const int f = b.BlackKingFile, r = b.BlackKingRank - 2;
    if (b.Fields[MakeSquare(f, r)] != WPAWN) return false;
    auto pawnAt = [&](int x) { return x >= 0 && x <= 7 && b.Fields[MakeSquare(x, r)] == WPAWN; };
    if (!pawnAt(f - 1) && !pawnAt(f + 1)) return false;
    u8 taker;
    if (FindBlackAttackerOfField(b, f, r, &taker)) return false;
    for (int x : {f - 1, f + 1})
        if (pawnAt(x) && !FindBlackAttackerOfField(b, x, r, &taker)) return true;
    return false;
}

// Items 2 to 7 of the first edge block: a strict edge rule from the guards of the king's zone, from trial
// searches, from a pawn box or a pawn wall. Returning leads to the block's second half.
void DecideEdgeFromKingZone(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    TSearchStateData& s = StateOf(b);
    TFieldList<23> weak;
    if (FindWeakSoleGuardOfBlackKingZone(b, weak).Count != 0) return;
    if (HasAlmostStrictEdgeMate(b, choice)) {
        b.Heur |= SH_KEEPKINGONTHEEDGE;
        s.KeepKingOnTheEdgeStrict = 1;
        s.bKeepKingAllowExceptions = 1;
        choice.OPEN = 0;
        if (f.BKFREE != 0) s.bEdgeEarlySurround = 1;
        if (f.BKFREE >= 2) b.Heur &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
        return;
    }
    if (f.BKFREE != 0) return;
    const int nb = CountBlackFiguresAroundBlackKing(b);
    const int na = CountWhiteAttackedNeighbourFields(b, b.BlackKingFile, b.BlackKingRank);
    if (nb >= 3 && na <= 6) {
        choice.OPEN = 1;
        return;
    }
    // The white guards of the king's neighbours, and the rook lines among them that reach beside the king.
    TFieldList<23> guards, rookLines, reaching;
    CollectWhiteGuardsOfBlackKingNeighbours(b, guards);
    FilterRookLineFields(b, rookLines, guards);
    const int lines = rookLines.Count >= 2 ? FilterFieldsReachingSquareBesideBlackKing(b, reaching, rookLines).Count : 0;
    const int box = IsBlackKingLockedInPawnChain(b) ? 1 : 0;
    if (box + b.WhiteKnights <= 1) {
        choice.OPEN = 1;
        return;
    }
    if (f.OFFNOW + 2 * box <= 3 && b.WhiteRooks + b.WhiteQueens == 0 && !ProbeWhiteMovesWithShortSearch(b, 255) &&
        !TestWhiteMoveWithForcedBlackCheck(b)) {
        choice.OPEN = 1;
        return;
    }
    bool held = true;
    if (box == 0 && nb + na <= 10) {
        TFieldList<23> linePieces;
        held = guards.Count >= 5 && lines >= 2 && CollectWhiteLinePiecesGuardingBlackKingNeighbours(b, linePieces).Count >= 4;
        if (!held) choice.OPEN = 1;
    }
    if (held) {
        if (f.SMALL && !PassesStrictEdgeTrial(b, choice, 0))
            choice.OPEN = 1;
        else
            ChooseStrictEdgeRule(b, choice);
    }
    // The pawn wall below the king.
    if (guards.Count < 2 || !HasSafeWhitePawnWallBelowKing(b)) return;
    if (CanBlackTakeAnyListedField(b, guards)) return;
    if (!f.SMALL || PassesStrictEdgeTrial(b, choice, 0)) ChooseStrictEdgeRule(b, choice);
}

} // namespace

// The first edge block: the strict edge rule for a black king off the edge line.
void ChooseStep21(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    choice.OPEN = 1;
    const TChoiceFacts& f = choice.Facts;
    if (f.ED == 0 || (f.SMALL && b.BlackQueens != 0)) return;
    TSearchStateData& s = StateOf(b);
    if (f.BKFREE <= 1 || (f.BKFREE == 2 && CountFreeFieldsTwoStepsFromBlackKing(b) <= 3)) DecideEdgeFromKingZone(b, choice);

    // The second half: material and trapped figures.
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) && f.BKFREE <= 1) {
        if (b.WhiteQueens >= 2) ChooseStrictEdgeRule(b, choice);
        if (AreAllBlackFiguresTrapped(b) && f.MOB >= 2 && !HasFirstMoveMapEntries(b)) {
            b.Heur |= SH_KEEPKINGONTHEEDGE;
            s.KeepKingOnTheEdgeStrict = 1;
            if (PassesStrictEdgeTrial(b, choice, s.bKeepKingAllowExceptions)) {
                choice.OPEN = 0;
                b.Heur &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
            } else {
                b.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
            }
        }
        if (f.BKFREE == 0 && f.WMAT <= f.BMAT && SumDontLetFigureUnblockValuesNearField(b, b.BlackKingSquare()) >= 5 &&
            (i8)CountBlackUnitsWithSafeMoveAvoidingMateInOne(b) <= 2)
            ChooseStrictEdgeRule(b, choice);
    }
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) && f.WMAT > 20 && (3 * f.WMAT) / 2 < f.BMAT && f.BKFREE == 0 && HasQuietWhiteMoveThreateningMate(b))
        ChooseStrictEdgeRule(b, choice);
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) && 2 * f.WMAT < f.BMAT && f.BKFREE == 0 && CountBlackChecksNotAnsweredByCapture(b, false) != 0)
        ChooseStrictEdgeRule(b, choice);
}

// The edge rule proper, and how strict it is.
void ChooseStep22(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    TSearchStateData& s = StateOf(b);
    choice.C578 = HasBlackKingBoxSideMatchingFreeCount(b) ? 1 : 0;
    if (f.ED != 0 && choice.C578 == 0) return;
    if (b.WhiteRooks + f.Q >= 3 && CanWhiteRookOrQueenReachBlackKingZone(b) && !HasBlackPawnNearLowBlackKing(b)) return;
    b.Heur |= SH_KEEPKINGONTHEEDGE;
    const int capturable = IsAnyBlackFigureCapturable(b, false) ? 1 : 0;
    const bool strictAsked = f.Corner || f.QR + f.PROMO != 0 || CountFreeBlackOfficers(b) < capturable + 2 ||
                             (i8)CountBlackUnitsWithMoveAvoidingMateInOne(b) < capturable + 2 || HasFirstMoveMapEntries(b);
    if (strictAsked) {
        s.KeepKingOnTheEdgeStrict = 1;
        if (!PassesStrictEdgeTrial(b, choice, s.bKeepKingAllowExceptions)) {
            if (HasAlmostStrictEdgeMate(b, choice))
                s.bKeepKingAllowExceptions = 1;
            else
                s.KeepKingOnTheEdgeStrict = 0;
        }
    } else {
        s.KeepKingOnTheEdgeStrict = 0;
    }
    if (f.ED != 0 && s.KeepKingOnTheEdgeStrict == 0) {
        b.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
        return;
    }
    b.Heur &= ~(u32)(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED);
    if (s.KeepKingOnTheEdgeStrict == 0 && b.PliesLeft >= 9 && FreeFieldsOfLiftedBlackKing(b) <= 1 && !HasBlackFigureSafeMove(b)) {
        s.KeepKingOnTheEdgeStrict = 1;
        s.bKeepKingAllowExceptions = 1;
    }
}

// Head of the surrounded-king loop: SH_ASSERTBLACKKINGSURROUNDED for light white material, with
// SH_DONTLOSEANYFIGURES and SH_DONTLETPROMOTEDQUEENMOVE where they belong to it.
void ChooseStep23(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    ++choice.EdgeLoopRound;
    choice.N620 = IsBlackKingWalledInByOwnFigures(b, 1) ? 1 : 0;
    const TChoiceFacts& f = choice.Facts;
    if (f.ED == 0 || HasUnstoppableWhitePawn(b, nullptr)) return;
    const int minors = b.WhiteKnights + b.WhiteBishops;
    const int crowded = choice.N620;
    auto surround = [&] {
        b.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
        b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    };
    enum { Item4, Item43, Item5, Item6, Item62, Item7 } next;
    if ((b.WhiteRooks == 0 && f.Q == 0 && minors <= 3) || (f.Q == 0 && b.WhiteRooks <= crowded + 1 && minors <= 2)) {
        if (f.QR >= 2) {
            next = Item5;
        } else if (b.BlackQueens + b.BlackRooks >= 2) {
            next = Item4;
        } else if (f.OFF == 1) {
            next = Item43;
        } else if (f.BKFREE != 0) {
            next = Item4;
        } else {
            const int m = f.OFF - 2 > 0 ? f.OFF - 2 : 0;
            next = CountWhitePawnsNearBlackKing(b) >= 3 - m ? Item6 : Item4;
        }
    } else {
        next = Item7;
    }
    if (next == Item4) {
        next = f.OFF >= 3 && f.KDist <= 3 && CountWhitePawnsNearBlackKingWide(b) >= 4 && IsProtectedWhitePawnNextToBlackKing(b) ? Item5 : Item43;
    }
    if (next == Item43) {
        if (!f.LW) b.Heur |= SH_DONTLOSEANYFIGURES;
        next = Item5;
    }
    if (next == Item5) next = f.BKFREE >= 3 ? Item62 : Item6;
    if (next == Item6) {
        if (!(b.Heur & SH_KEEPKINGONTHEEDGE) || choice.OPEN != 0) surround();
        next = Item62;
    }
    if (next == Item62) {
        if (b.BlackPawns != 0) b.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
        return;
    }
    // Item 7: heavier white material.
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && choice.OPEN == 0) return;
    const bool light = b.WhiteRooks + f.Q == 0 && minors <= 4;
    if (!light) {
        if (f.Q != 0 || b.WhiteRooks > crowded + 1) return;
        if (minors > 3) {
            const int blackFigures = b.BlackBishops + b.BlackKnights + b.BlackQueens + b.BlackRooks - b.WhiteRooks + 1;
            if (minors > crowded + blackFigures) return;
        }
    }
    if (f.BKFREE <= 2) surround();
}
