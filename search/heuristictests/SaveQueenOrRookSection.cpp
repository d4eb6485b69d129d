// The SH_SAVEQUEEN/ROOK section of the position test: White should not let Black win its queen (or, without
// a queen, a rook) for nothing. A Black move that takes such a figure is given up unless White has an
// immediate compensation; a loss accepted for a promotion starts a follow-up judged a few plies later.
//
// The section writes the tested board's follow-up flag, the ply stack and move record of its thread, and
// the parent's follow-up flag (an expired follow-up) or Heur (White wins the figure back at once), only
// where the parent is a board of this thread's own ply stack.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardmeasures/CheckParryPredicates.h"
#include "search/probes/ForcingLineMates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/shortsearches/CaptureOfLastMovedFigure.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

constexpr u16 kFollowUp = PF_WHITE_QUEEN_TAKEN_BY_EXCEPTION;  // a loss accepted for a promotion is pending
constexpr u16 kHold = PF_WHITE_ROOK_TAKEN_BY_EXCEPTION;       // widens the entry and keeps the follow-up

// White still forces mate within ten moves with checks (a queen move cuts the rest to four): the loss is
// accepted. Only a mate the search proved counts; a stop or skip inside it reads as no mate.
bool ForcedMateWithChecks(TChessboard& b) { return SearchRecursion::FindForcedMateThreadLevel<0, 0, false, true, true, 0>(b, 10); }

TSectionOutcome ModeA(TChessboard& b)
{
    const TChessboard& p = *b.Parent;
    const u8 captured = p.Fields[b.LastMove.To];
    if (captured == EMPTY) return TSectionOutcome::Continue;
    const u8 kind = p.WhiteQueens ? 0x4C : 0x48;
    if ((captured & kind) != kind) {
        const bool late = b.PlyStack->SearchState.Data.bSaveQueenRookLate != 0;
        if (!(p.WhiteQueens == 0 && late && captured == WBISHOP)) return TSectionOutcome::Continue;
        if (BlackFigureCount(b) < 2 && FreeFieldsOfLiftedBlackKing(b) < 2) return TSectionOutcome::Continue;
    }
    if (HasWhiteMateInOneWithMakeMove(b)) return TSectionOutcome::Keep;
    if (HasGlobalRegisterMateByLastMovedPiece(b, 7)) return TSectionOutcome::Keep;
    return TSectionOutcome::Prune;
}

TSectionOutcome ModeB(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    const TChessboard& p = *b.Parent;
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int plies = b.PliesLeft;
    bool entry = true;
    if (b.PositionFlags & kFollowUp) {
        if (plies >= s.SaveQueenRookPlyBound) {
            entry = false;
        } else if (s.SaveQueenRookPlyBound - plies > 2) {
            // Expired: the follow-up is cleared in this board and in its parent, whose later children
            // would otherwise inherit it. A parent that is not a board of this thread's ply stack is read
            // by other threads at the same time: writing it would be a data race, so there the parent's
            // flag stays (its own thread clears it when it tests a deeper position of that line).
            b.PositionFlags &= (u16)~kFollowUp;
            b.HeurParams = ComputeHeurParams(b);
            if (TChessboard* parent = OwnParentBoard(b)) {
                parent->PositionFlags &= (u16)~kFollowUp;
                parent->HeurParams = ComputeHeurParams(*parent);
            }
        } else {
            const bool lost = s.bSaveQueenRookLostRook ? (b.WhiteQueens == 0 && b.WhiteRooks == 0) : b.WhiteQueens == 0;
            if (lost && !IsMateKnownInTemporaryRegister(b)) return TSectionOutcome::Prune;
            entry = false;
        }
    }
    if (!entry) return TSectionOutcome::Continue;
    const u8 captured = p.Fields[b.LastMove.To];
    const bool noHeavy = b.WhiteQueens == 0 && b.WhiteRooks == 0;
    const bool queenLost = b.WhiteQueens == 0 && p.WhiteQueens != 0;
    const bool rookTaken = (captured & 0x48) == 0x48 && b.WhiteQueens == 0;
    if (!((noHeavy || queenLost) && (rookTaken || (b.PositionFlags & kHold)))) return TSectionOutcome::Continue;
    const int n = FreeFieldsOfLiftedBlackKing(b);
    if (n < 3) {
        if (b.HasWhiteMateInOne()) return TSectionOutcome::Keep;
        if (!CanWhitePromotePawnSafely(b) && ForcedMateWithChecks(b)) return TSectionOutcome::Continue;
    }
    if (HasGlobalRegisterMateByLastMovedPiece(b, 7)) {
        // White wins back at once: the heuristic is off for the parent's later children. The tested board's
        // own word stays as it is. A parent that is not a board of this thread's ply stack is read by other
        // threads at the same time: writing it would be a data race, so there the heuristic stays on (it
        // only prunes, and a prune is never taken for a refutation).
        if (TChessboard* parent = OwnParentBoard(b)) {
            parent->Heur &= ~(u32)SH_SAVEQUEENROOK;
            parent->HeurParams = ComputeHeurParams(*parent);
        }
    } else if (ClassifyBlackMobilityAfterWhiteAnswer(b) == 0) {
        u8 r = TestWhitePromotionBreakthrough(b, plies > 3 ? 1 : 0);
        if (r == NoBreakthrough) r = TestPromotionAfterWhiteKingCapture(b, b.LastMove.To);
        if (r == NoBreakthrough) return TSectionOutcome::Prune;
        s.bSaveQueenRookLostRook = captured == WROOK;
        if (c.Move) c.Move->Promotion |= ExceptionMark;
        s.SaveQueenRookPlyBound = (u16)(2 * r <= plies && 2 * r != plies ? plies - 2 * r : 1);
    } else if (!(b.PositionFlags & kHold)) {
        if (c.Move) c.Move->Promotion |= ExceptionMark;
        s.SaveQueenRookPlyBound = 0;
    }
    return TSectionOutcome::Continue;
}

} // namespace

TSectionOutcome TestSaveQueenOrRook(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.Parent || !b.PlyStack) return TSectionOutcome::Continue;
    if (b.PlyStack->SearchState.Data.bSaveQueenRookOption == 0) return ModeA(b);
    return ModeB(c);
}
