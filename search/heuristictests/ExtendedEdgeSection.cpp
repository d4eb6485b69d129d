// The SH_KEEPKINGWITHINEXTEDGE section of the position test: the black king must stay within the two outer
// rings of the board (edge distance 0 or 1).
//
// The normal form allows the king the two outer rings; the strict form forbids king moves that do not end on
// the edge and free moves of other black figures while the king stands off the edge lines.
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/kingwalks/BlackKingZoneCounts.h"
#include "search/kingwalks/KingEdgeStrictSupport.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/kingwalks/QueenAndKingManoeuvres.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/boardmeasures/LastMoveRecaptureTests.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/boardmeasures/BoardScans.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

bool IsInnerRingCorner(int f, int r) { return (f == 2 || f == 5) && (r == 2 || r == 5); }

// A black figure White wins: attacked by White and not defended by Black; or a lone black figure White
// does not attack yet, when White's only queen can still secure its square.
bool IsFigureAboutToBeWon(TChessboard& b, int sq, int blackFigures)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    if (IsFieldAttackedByWhite(b, f, r)) return !b.IsFieldAttackedByBlack(f, r);
    return blackFigures == 1 && b.WhiteQueens == 1 && CanWhiteQueenSecureField(b, f, r);
}

TSectionOutcome MateOrPrune(bool mate) { return mate ? TSectionOutcome::Keep : TSectionOutcome::Prune; }

TSectionOutcome StrictForm(TChessboard& b)
{
    if (!b.IsWhiteToMove()) return TSectionOutcome::Continue;
    const int to = b.LastMove.To;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (b.Fields[to] == BKING) {
        if (kf == 0 || kf == 7 || kr == 0 || kr == 7) return TSectionOutcome::Continue;
        if (DoesLastMoveTouchRootBlackKingField(b)) return TSectionOutcome::Continue;
        if (DidWhiteJustWinMaterial(b, false)) return TSectionOutcome::Continue;
        if (b.HasWhiteMateInOne()) return TSectionOutcome::Keep;
        if (b.WhiteQueens == 0 && !CanWhitePawnPromoteFromSeventhRank(b)) return MateOrPrune(MatesByCastlingMateInTwo(b));
        return MateOrPrune(BlackFigureCount(b) > 0 ? MatesByCheckingMateInTwo(b) : MatesByRestrictedMateInThree(b));
    }
    if (!IsBlackFigure(b.Fields[to])) return TSectionOutcome::Continue;
    if (kf == 0 || kf == 7 || kr == 0 || kr == 7) return TSectionOutcome::Continue;
    const TChessboard* root = b.PlyStack->SearchState.Data.RootBoard;
    if (root && root->BlackKingSquare() == b.BlackKingSquare()) return TSectionOutcome::Continue;
    if (IsCheckBlockStanding(b)) return TSectionOutcome::Continue;
    if (!StaticExchangeOfLastBlackMove(b)) return MateOrPrune(b.HasWhiteMateInOne());
    return TSectionOutcome::Continue;
}

} // namespace

TSectionOutcome TestKeepKingWithinExtendedEdge(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack || !b.Parent) return TSectionOutcome::Continue;
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int whiteFigures = WhiteFigureCount(b), blackFigures = BlackFigureCount(b);
    if ((b.Heur & SH_SWEEPINGWHITEROOK) && !HasBlackFigureOtherThanFreshPromotion(b) && whiteFigures > 0) return TSectionOutcome::Continue;
    if (s.bExtEdgeStrict) return StrictForm(b);
    const int e = b.BlackKingEdgeDistance();
    if (e < 2 || b.Parent->LastMove.PromotionType() == FT_QUEEN) return TSectionOutcome::Continue;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int to = b.LastMove.To;
    if (s.DynRelaxCaptures > 0) {
        const int target = s.DynRelaxCaptures;
        int n = whiteFigures + 1 - StartFigureCount(b, true) + StartFigureCount(b, false) - 1 - blackFigures;
        if (n == target - 1) {
            int field = -1;
            if (blackFigures == 1) {
                const u8 only = FindNextBlackOfficerSquare(b.Fields, -1);
                if (only < 64) field = only;
            } else if (b.LastMove.PromotionType() != 0) {
                field = to;
            }
            if (field >= 0 && IsFigureAboutToBeWon(b, field, blackFigures)) ++n;
        }
        // A safe promotion to come counts as won, with Black to move after every reply.
        if (n < target && CanWhitePromotePawnSafely(b)) ++n;
        if (n >= target) return TSectionOutcome::Continue;
    }
    if (s.bDynRelaxOnAdvancedPawn && HasWhiteWinningPromotion(b)) return TSectionOutcome::Continue;
    const bool innerCorner = IsInnerRingCorner(kf, kr);
    // Black's start count holds its king and is never 0: every line in which Black has lost its figures.
    if (blackFigures == 0 && whiteFigures > 0 && innerCorner) return TSectionOutcome::Continue;
    const int plies = b.PliesLeft;
    if (b.PositionFlags & PF_KING_EDGE_EXCEPTION_USED)
        return plies < s.DeferCheckDeadline ? TSectionOutcome::Prune : TSectionOutcome::Continue;
    if (s.bInclCorner && innerCorner) return TSectionOutcome::Continue;
    if (!(b.NodeFlags & 0x2)) {
        // Two clauses, both asked: without a queen but with three rooks the second applies as well.
        if (b.WhiteQueens == 0) {
            const TChessboard* g = b.Parent->Parent;
            if (innerCorner && g && g->BlackKingEdgeDistance() < 2) return TSectionOutcome::Continue;
        }
        if (b.WhiteQueens + b.WhiteRooks > 2) {
            const int heavy = CountWhiteQueensAndRooksNearBlackKing(b);
            if (heavy > 2 || (heavy == 2 && CountWhiteBishopsAndKnightsNearBlackKing(b) > 1)) return TSectionOutcome::Continue;
        }
    }
    if (b.Fields[to] != BKING && IsLastMovedFigureHanging(b)) return TSectionOutcome::Continue;
    if (CountBlackKingReachableFieldsAtDistanceTwo(b, 2) == 0) return TSectionOutcome::Continue;
    if (b.HasWhiteMateInOne()) return TSectionOutcome::Keep;
    if (b.WhiteQueens + b.WhiteRooks >= 2 && !(b.WhiteBishops + b.WhiteKnights == 0 && KingsDistance(b) > 2) && s.FreeBlackOfficersAtRoot == 0) {
        if (plies > 1 && HasWhiteMateInTwoExtended(CappedCopy(b, 5))) return TSectionOutcome::Keep;
    }
    if (s.DeferCheckMoves == 0 || s.DynRelaxCaptures == 0 || !IsDeferralOpen(b, s)) return TSectionOutcome::Prune;
    if (c.Move) {
        c.Move->Promotion |= ExceptionMark;
        s.DeferCheckDeadline = (u16)std::max(1, plies - 2 * (int)s.DeferCheckMoves);
    }
    return TSectionOutcome::Continue;
}
