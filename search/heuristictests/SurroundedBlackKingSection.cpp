// The SH_ASSERTBLACKKINGSURROUNDED section of the position test: the mating net must stay closed.
//
// Built here is its strict form (at most two free fields for the black king). The small-material and main
// forms rate the black king's flight fields with routines not built in this version; until then they end the
// section without pruning, the heuristic passes only searching more.
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/heuristictests/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"

TSectionOutcome TestSurroundedBlackKing(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if ((b.Heur & SH_FINDFORCEDMATE) && s.CustomThreatLevel != 0) return TSectionOutcome::Continue;
    if (!s.SurroundedKingStrict) return TSectionOutcome::Continue;
    if (FreeFieldsOfLiftedBlackKing(b) > 2 && !b.HasWhiteMateInOne()) return TSectionOutcome::Prune;
    return TSectionOutcome::Continue;
}
