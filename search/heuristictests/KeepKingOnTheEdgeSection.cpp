// The SH_KEEPKINGONTHEEDGE section of the position test: the black king must stay on the edge of the board.
// A position that breaks the rule is given up unless White has a quick mate, has just won material, a
// promotion decides, the rule is deferred for a few moves, or the heuristic relaxes itself after captures.
//
// Two variants: the normal one keeps the king on the edge lines; the strict one does not let it move at all,
// and gives the moves of other black figures up unless they answer a check for good or White's attack has
// already won material.
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/kingwalks/BlackKingZoneCounts.h"
#include "search/quickmates/CheckForcingReturn.h"
#include "search/kingwalks/KingEdgeStrictSupport.h"
#include "search/pawnraces/PawnRacesAndPromotions.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardtests/CheckGiving.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/probes/IterativeDeepening.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardmeasures/LastMoveRecaptureTests.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardtests/UnblockList.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/quickmates/ShortMateLookAheads.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

constexpr u16 kSeaSnakeNode = 0x8000;                          // PositionFlags: the strict variant does not apply
constexpr u16 kDeferredCheck = PF_KING_EDGE_EXCEPTION_USED;    // a deferred edge check is pending

bool IsInnerCornerOfEdge(int f, int r) { return (f == 1 || f == 6) && (r == 1 || r == 6); }
bool IsEdgeLine(int i) { return i == 0 || i == 7; }

// Black figures White has won, net, since the first board of the line.
int NetCapturedBlackFigures(const TChessboard& b, int blackFigures)
{
    return WhiteFigureCount(b) + 1 - StartFigureCount(b, true) + StartFigureCount(b, false) - 1 - blackFigures;
}

// The rules that can break the heuristic with the black king on the edge (or counted as on it).
// 1 broken, 0 not broken, -1 the section ends.
int OnEdgeRules(TChessboard& b, const TSearchStateData& s)
{
    const TChessboard& p = *b.Parent;
    const TChessboard* g = p.Parent;
    const bool whiteTookNothing = !g || g->Fields[p.LastMove.To] == EMPTY;
    const bool sweeping = (b.Heur & SH_SWEEPINGWHITEROOK) && whiteTookNothing;
    const bool keyRook = s.KeyWhiteFigureIsRook && s.KeyWhiteFigureField < 64 && whiteTookNothing;
    if (!keyRook && !sweeping) return 0;
    // The search root: the ply stack's root board (the top of the line only where no search set one).
    const TChessboard* root = s.RootBoard ? s.RootBoard : b.GetChainRootBoard();
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool onEdge = b.BlackKingEdgeDistance() == 0;
    if (keyRook && (root->Heur & SH_KEYWHITEFIGURE) && b.PliesLeft > root->PliesLeft / 2) {
        const int key = s.KeyWhiteFigureField, xf = SquareFile(key), xr = SquareRank(key);
        const bool onKeyEdgeLine = (IsEdgeLine(xf) && kf == xf) || (IsEdgeLine(xr) && kr == xr);
        // An edge king off the key rook's line is still held while a check forces its step back.
        TMove check[1];
        if (!onKeyEdgeLine && (!onEdge || FindCheckForcingReturn(b, check) == 0)) return 1;
    }
    if (sweeping) {
        const int rf = root->BlackKingFile, rr = root->BlackKingRank;
        if (root->BlackKingEdgeDistance() == 0 && onEdge) {
            if ((IsEdgeLine(rf) && kf == rf) || (IsEdgeLine(rr) && kr == rr)) return -1;
            return 1;
        }
    }
    return 0;
}

TSectionOutcome MateOrPrune(bool mate) { return mate ? TSectionOutcome::Keep : TSectionOutcome::Prune; }

// The strict variant after a move of another black unit than the king, past the first rule (the section's
// entry asks it: most such moves end there).
[[gnu::noinline]] TSectionOutcome StrictAfterFigureMove(TChessboard& b)
{
    const TChessboard& p = *b.Parent;
    const int to = b.LastMove.To;
    if (IsAdvancedBlackPawnStopped(b)) return TSectionOutcome::Continue;
    if ((b.Heur & SH_DONTLETFIGUREUNBLOCK) && FindDontLetFigureUnblockField(b, to) >= 0 && IsLastMovedFigureHanging(b))
        return TSectionOutcome::Continue;
    if (IsCheckBlockStanding(b)) return TSectionOutcome::Continue;
    if (b.HasWhiteMateInOne()) return TSectionOutcome::Keep;
    if (p.Parent && DidWhiteCaptureLeaveBlackFiguresImmobile(p)) {
        if (DeepeningSearch<13>(b)) return TSectionOutcome::Keep;
        // No mate found: the promotion rule below still comes first, then the prune.
        if (b.LastMove.PromotionType() != 0 && CanWinMaterialAndImmobiliseBlack(b)) return TSectionOutcome::Continue;
        return TSectionOutcome::Prune;
    }
    if (b.LastMove.PromotionType() != 0 && CanWinMaterialAndImmobiliseBlack(b)) return TSectionOutcome::Continue;
    if (b.WhiteQueens == 0 || b.BlackKingEdgeDistance() != 0 || KingsDistance(b) > 2) return TSectionOutcome::Prune;
    return MateOrPrune(HasWhiteMateInOneWithMakeMove(b));
}

// A black unit beside the black king on the 8th rank that the white pawn below the king takes with a safe
// promotion, the king having no free field.
bool HasCapturePromotionBesideKing(TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (kr != 7) return false;
    const int pawn = MakeSquare(kf, 6);
    if (b.Fields[pawn] != WPAWN || FreeFieldsOfLiftedBlackKing(b) != 0) return false;
    for (const int x : {kf - 1, kf + 1}) {
        if (x < 0 || x > 7) continue;
        const u8 unit = b.Fields[MakeSquare(x, 7)];
        if (!IsBlackFigure(unit) || unit == BKING) continue;
        if (IsFieldAttackedByWhiteWithFieldEmptied(b, x, 7, pawn) && IsCapturePromotionFieldSafe(b, x, 7, pawn)) return true;
    }
    return false;
}

// The strict variant after a black king move.
[[gnu::noinline]] TSectionOutcome StrictAfterKingMove(TChessboard& b, const TSearchStateData& s)
{
    const TChessboard& p = *b.Parent;
    const int from = b.LastMove.From;
    if (s.bKeepKingAllowExceptions && DoesLastMoveTouchRootBlackKingField(b)) return TSectionOutcome::Continue;
    if (DoesLastMoveEndOnRootBlackKingField(b) && DoesLastMoveUndoOwnPreviousMove(b) && DoesLastMoveUndoOwnPreviousMove(p))
        return TSectionOutcome::Continue;
    if (DidWhiteJustWinMaterial(b, true)) return TSectionOutcome::Continue;
    if ((b.Heur & SH_SWEEPINGWHITEROOK) && s.DeepeningNesting > 0 && b.BlackKingRank != 0 && b.WhiteQueens > 0 &&
        b.BlackKingEdgeDistance() < 2)
        return TSectionOutcome::Continue;
    const int blackFigures = BlackFigureCount(b);
    if (SquareRank(from) == 7 && b.Fields[from - 8] == WPAWN && !BlackFigureTakes(b, from)) {
        const int ff = SquareFile(from), fr = SquareRank(from);
        if (IsFieldAttackedByWhite(b, ff, fr)) return TSectionOutcome::Continue;
        if (blackFigures < 2 && HasWhiteLegalMoveWithOtherFigure(b, ff, fr)) return TSectionOutcome::Continue;
    }
    if (s.ChoiceBlackRooksAndQueens > 0 && b.BlackRooks + b.BlackQueens == 0 && b.BlackBishops + b.BlackKnights <= 1 &&
        b.WhiteQueens + b.WhiteRooks >= s.ChoiceWhiteQueensAndRooks && b.WhiteBishops + b.WhiteKnights >= s.ChoiceWhiteBishopsAndKnights) {
        if (b.BlackKingEdgeDistance() == 0) return TSectionOutcome::Continue;
        return MateOrPrune(b.HasWhiteMateInOne());
    }
    if (b.HasWhiteMateInOne()) return TSectionOutcome::Keep;
    if (b.PliesLeft > 1 && HasWhiteSafePromotionWithCheckOrThreat(b)) return MateOrPrune(MatesByCandidateMateInThree(b));
    if (HasCapturePromotionBesideKing(b)) return MateOrPrune(MatesByCandidateMateInThree(b));
    if (b.WhiteQueens == 0 && !CanWhitePawnPromoteFromSeventhRank(b)) return MateOrPrune(MatesByCastlingMateInTwo(b));
    if (blackFigures == 0 || (b.BlackKingEdgeDistance() == 0 && KingsDistance(b) == 2)) return MateOrPrune(MatesByRestrictedMateInThree(b));
    return MateOrPrune(MatesByCheckingMateInTwo(b));
}

// The normal variant, past its first rule (the section's entry asks it).
[[gnu::noinline]] TSectionOutcome NormalVariant(TSpecialHeuristicsTestContext& c, TSearchStateData& s)
{
    TChessboard& b = c.Board;
    const int e = b.BlackKingEdgeDistance();
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool sweeping = (b.Heur & SH_SWEEPINGWHITEROOK) != 0;
    if (sweeping && !HasBlackFigureOtherThanFreshPromotion(b) && WhiteFigureCount(b) > 0) return TSectionOutcome::Continue;
    const int to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    int blackFigures = BlackFigureCount(b);
    if (!s.bDynRelaxExtEdgeOnly) {
        if (s.DynRelaxCaptures > 0) {
            int counted = blackFigures;
            if (b.LastMove.PromotionType() != 0 && IsFieldAttackedByWhite(b, tf, tr) && !b.IsFieldAttackedByBlack(tf, tr)) --counted;
            if (NetCapturedBlackFigures(b, counted) >= s.DynRelaxCaptures) return TSectionOutcome::Continue;
        }
        if (s.bDynRelaxOnAdvancedPawn && HasWhiteWinningPromotion(b)) return TSectionOutcome::Continue;
    }
    if (blackFigures == 0 && WhiteFigureCount(b) > 0 && NetCapturedBlackFigures(b, 0) > 0 && e == 1) {
        bool anyOpen = false, decided = false;
        for (int x = kf - 1; x <= kf + 1 && !decided; ++x)
            for (int y = kr - 1; y <= kr + 1 && !decided; ++y) {
                if (x < 1 || x > 6 || y < 1 || y > 6 || (x == kf && y == kr)) continue;
                if (IsBlackFigure(b.Fields[MakeSquare(x, y)]) || IsFieldAttackedByWhite(b, x, y)) continue;
                anyOpen = decided = true;
                if (b.PliesLeft >= 7 && WhiteFigureCount(b) >= 2 && HasWhiteMoveKeepingBlackKingOnEdge(b)) return TSectionOutcome::Continue;
            }
        if (!anyOpen) return TSectionOutcome::Continue;
    }
    // Broken?
    int broken;
    if (e == 0) {
        broken = OnEdgeRules(b, s);
    } else {
        const u8 whiteTook = b.Parent->Parent ? b.Parent->Parent->Fields[b.Parent->LastMove.To] : (u8)EMPTY;
        const bool tookFigure = whiteTook != EMPTY && FigureType(whiteTook) >= 4;
        bool countsAsEdge = tookFigure;
        if (!countsAsEdge && IsInnerCornerOfEdge(kf, kr)) {
            bool wide = s.bInclCorner != 0;
            // Either test may hold: without a queen but with three rooks both are asked.
            if (!wide && !(b.NodeFlags & 0x2)) {
                if (b.WhiteQueens == 0) {
                    const TChessboard* g = b.Parent->Parent;
                    wide = g && g->BlackKingEdgeDistance() == 0;
                }
                if (!wide && b.WhiteQueens + b.WhiteRooks > 2) {
                    const int heavy = CountWhiteQueensAndRooksNearBlackKing(b);
                    wide = heavy > 2 || (heavy == 2 && CountWhiteBishopsAndKnightsNearBlackKing(b) > 1);
                }
            }
            countsAsEdge = wide;
        }
        broken = countsAsEdge ? OnEdgeRules(b, s) : 1;
    }
    if (broken < 0) return TSectionOutcome::Continue;
    if (broken > 0 && b.BlackQueens == 1 && blackFigures <= 2 && b.WhiteQueens + b.WhiteRooks > 0) {
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == BQUEEN) {
                if (IsFieldAttackedByWhite(b, SquareFile(sq), SquareRank(sq))) return TSectionOutcome::Continue;
                break;
            }
    }
    if (broken == 0) return TSectionOutcome::Continue;
    const int plies = b.PliesLeft;
    if (b.PositionFlags & kDeferredCheck) return plies < s.DeferCheckDeadline ? TSectionOutcome::Prune : TSectionOutcome::Continue;
    if (s.DeferCheckMoves != 0 && s.DynRelaxCaptures != 0 && !s.bDynRelaxExtEdgeOnly) {
        // A deferral that waits for a pawn no pawn can answer gives the position up, quick mates or not.
        if (!IsDeferralOpen(b, s)) return TSectionOutcome::Prune;
        if (c.Move) {
            c.Move->Promotion |= ExceptionMark;
            s.DeferCheckDeadline = (u16)std::max(1, plies - 2 * (int)s.DeferCheckMoves);
        }
        return TSectionOutcome::Continue;
    }
    // The free fields, capped at two, counted once and only where a rule reads them.
    int capped = -1;
    const auto cappedFreeFields = [&] {
        if (capped < 0) capped = std::min(CountBlackKingFreeFields(b), 2);
        return capped;
    };
    if (WhiteFigureCount(b) >= 2) {
        const bool skip = !IsInnerCornerOfEdge(kf, kr) && cappedFreeFields() == 2 && !CanWhiteGiveDiscoveredCheck(b);
        if (!skip && HasWhiteMateInOneWithMakeMove(b)) return TSectionOutcome::Keep;
    }
    if ((KingsDistance(b) == 2 ? 1 : 0) + b.WhiteQueens + b.WhiteRooks > 2 && cappedFreeFields() < 2) {
        const bool mate = plies <= 1 ? b.HasWhiteMateInOne() : HasWhiteMateInTwoExtended(CappedCopy(b, 5));
        if (mate) return TSectionOutcome::Keep;
    }
    return TSectionOutcome::Prune;
}

} // namespace

// The first rule of each variant is asked here and the rest of the variant runs in a function of its own: most
// positions end with that rule, and the entry stays small.
TSectionOutcome TestKeepKingOnTheEdge(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack || !b.Parent) return TSectionOutcome::Continue;
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const bool strict = s.KeepKingOnTheEdgeStrict && !(b.PositionFlags & kSeaSnakeNode) &&
                        !((b.Heur & SH_FINDFORCEDMATE) && s.CustomThreatLevel != 0);
    if (strict) {
        // The strict variant judges Black's moves. After a White move Black is to move, and its steps would ask
        // White's mate in one (and the deepening for White) on a board where White does not move: a wrong answer
        // that would keep or prune the position for nothing on it. Every caller passes a board after a Black move.
        if (!b.IsWhiteToMove() || !IsBlackFigure(b.Fields[b.LastMove.To])) return TSectionOutcome::Continue;
        if (b.Fields[b.LastMove.To] == BKING) return StrictAfterKingMove(b, s);
        const TChessboard* root = s.RootBoard;
        if (!s.bKeepKingAllowExceptions || (root && root->BlackKingSquare() == b.BlackKingSquare())) return TSectionOutcome::Continue;
        return StrictAfterFigureMove(b);
    }
    if (b.BlackKingEdgeDistance() == 0 && !(b.Heur & SH_SWEEPINGWHITEROOK) && !s.KeyWhiteFigureIsRook) return TSectionOutcome::Continue;
    return NormalVariant(c, s);
}
