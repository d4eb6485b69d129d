// The choice of the FindForcedMate setting: whether the passes of the position play only checks and
// threats of a given strength (SH_FINDFORCEDMATE), from which threat level, whether they verify the other
// heuristics, whether a preliminary pass with the edge heuristics comes first, and, near the end of the
// choice, whether the custom relaxation takes the setting over.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/quickmates/BlackMobilityPredicates.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/forcedmaterequest/FFMCustomRelaxation.h"
#include "search/forcedmaterequest/FindForcedMateGating.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "search/boardfacts/KingZoneGeometry.h"

// Names used by the choice for routines that exist under other names: FavoursVerifiedFindForcedMate is
// IsConfinedBlackKingAttackable, IsBlackHeavyFigureCatchable is HasHemmedInBlackHeavyFigure and
// SetFFMCustomFromHeuristics is SetFFMCustomRelaxation.

namespace {

// Threat level "#1", the start of the verified road.
constexpr u8 FFMLevelMateInOneThreat = 3;


} // namespace

// Step 14: SH_FINDFORCEDMATE, by the ordinary road (a request evaluated from the material) or by the
// verified road (a confined black king: level "#1" with the heuristics verified).
void ChooseStep14(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    d.CustomThreatLevel = 0;
    if (board.PliesLeft < 11 || f.MOB == 0) return;
    if ((i8)HasBlackFigureMoveAvoidingMateInFour(board) <= 0) return;
    const i16 white = (i16)f.WMAT, black = (i16)f.BMAT;
    if (!IsConfinedBlackKingAttackable(board, white, black, f.BKFREE)) {
        const u16 level = EvaluateFindForcedMateRequest(board, white, black, f.BKFREE);
        if (level == 0) return;
        if (board.PliesLeft > 23 && d.bDLFUDynamic != 0 && HasHemmedInBlackHeavyFigure(board) &&
            FindQuickMateWithSurroundedKing(board, 5, true) != 0)
            return;
        InitFFMThreatLevel(board, level);
        board.Heur |= SH_FINDFORCEDMATE;
        return;
    }
    d.VerifyHeuristics = 1;
    d.FFMRelaxationCount = 0;
    const int wmat = f.WMAT, bmat = f.BMAT;
    if (wmat <= bmat / 2) {
        if (board.WhiteQueens + board.WhiteRooks == 0 && f.KDist == 2 && wmat / 2 + 2 * wmat < bmat &&
            (u8)FreeFieldsOfLiftedBlackKing(board) == 0) {
            d.FFMRelaxationCount = 3;
        } else if (f.OFFNOW == 1 && CountBlackFiguresAroundBlackKing(board) >= 2 && CountBlackUnitsNearBlackKing(board) >= 4) {
            d.FFMRelaxationCount = 1;
        }
    } else if (wmat / 2 + wmat <= bmat && f.OFFNOW <= 2 && f.KDist == 2) {
        d.FFMRelaxationCount = 2;
    }
    d.FFMThreatLevel = FFMLevelMateInOneThreat;
    d.FFMInitialLevel = FFMLevelMateInOneThreat;
    board.Heur |= SH_FINDFORCEDMATE;
}

// Step 15: a preliminary pass with the edge heuristics first, for long problems with the black king near
// the edge when the heuristics are not verified.
void ChooseStep15(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    d.PreliminaryPass = 0;
    if ((board.Heur & SH_FINDFORCEDMATE) && d.VerifyHeuristics == 255 && board.PliesLeft >= 61 && choice.Facts.ED <= 1)
        d.PreliminaryPass = 1;
}

// Step 55: the custom relaxation may take over an ordinary FindForcedMate setting without a preliminary pass.
void ChooseStep55(TChessboard& board, TSpecialHeuristicsChoice&)
{
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    if ((board.Heur & SH_FINDFORCEDMATE) && d.VerifyHeuristics != 1 && d.PreliminaryPass == 0) SetFFMCustomRelaxation(board);
}
