// Sections of the position test that keep the kings in a region: the two kings close together, and the
// black king near a corner.
#include "core/PlyStack.h"
#include "search/pawnraces/PawnRacesAndPromotions.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "core/BoardQueries.h"

namespace {

constexpr int kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};

// The general rule of the kings-near section: a black king outside a corner with a flight square, or no
// mate in one, breaks it.
TSectionOutcome KingsNearGeneralRule(TChessboard& b)
{
    if (!IsCornerField(b.BlackKingFile, b.BlackKingRank) && BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank))
        return TSectionOutcome::Prune;
    return b.HasWhiteMateInOne() ? TSectionOutcome::Keep : TSectionOutcome::Prune;
}

} // namespace

TSectionOutcome TestKingsNear(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (b.Parent && b.Parent->LastMove.PromotionType() != 0) return TSectionOutcome::Continue;
    if (b.WhiteQueens > 0) {
        if (b.WhiteQueens != 1 || b.WhiteRooks + b.WhiteBishops + b.WhiteKnights != 0) return TSectionOutcome::Continue;
        // A pawn on the seventh rank that promotes at once, safely, whoever is to move.
        if (CanWhitePawnPromoteFromSeventhRank(b)) return TSectionOutcome::Continue;
    }
    // Inside a deepening the kings may stand as far apart as the moves of the deepening's outermost board
    // allow: the iteration's plies plus its depth reduction, the White moves by which the running iteration
    // is shorter than that board. Every running deepening raises the nesting count (the iterative deepening,
    // the single-depth search, the quicker-mate deepenings), and the reduction is 0 outside one. The bound
    // once read the additional-moves allowance, and only under the outermost iterative deepening's own flag:
    // that allowance is 0 in all but the last iterations of a long probe, so the bound was tighter than the
    // moves the outermost board has, and the test pruned positions it has to keep.
    const TSearchStateData* sd = b.PlyStack ? &b.PlyStack->SearchState.Data : nullptr;
    const int depth = (sd && sd->DeepeningNesting != 0) ? sd->DepthReduction : 0;
    const int d = KingsDistance(b);
    if (d <= depth + 1 + (b.PliesLeft + 1) / 2) return TSectionOutcome::Continue;
    if (CanWhiteReachPromotionAgainstBareKing(b)) return TSectionOutcome::Continue;
    const int e = b.BlackKingEdgeDistance();
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (e == 0 && kr >= 2) {
        const int lo = kr <= 5 ? 1 : kr - 3;
        if (HasWhitePawnInArea(b, std::max(kf - 1, 0), lo, std::min(kf + 1, 7), kr - 1) && CountWhiteFiguresControllingBlackKingZone(b) >= 3)
            return TSectionOutcome::Continue;
    }
    if (b.WhiteQueens > 0 && b.BlackRooks == 1 && b.BlackQueens + b.BlackBishops + b.BlackKnights == 0) {
        const bool corner = IsCornerField(kf, kr);
        if (!corner && e != 0) return KingsNearGeneralRule(b);
        bool mate = false;
        if (!corner) {
            mate = b.HasWhiteMateInOne();
            if (!mate) return TSectionOutcome::Prune;
        }
        int rook = -1;
        for (int sq = 0; sq < 64 && rook < 0; ++sq)
            if (b.Fields[sq] == BROOK) rook = sq;
        if (rook < 0 || KingDistance(SquareFile(rook), SquareRank(rook), kf, kr) > 1) return KingsNearGeneralRule(b);
        if (mate) return TSectionOutcome::Keep;
        return TSectionOutcome::Continue;
    }
    return KingsNearGeneralRule(b);
}

TSectionOutcome TestKingNearCorner(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack) return TSectionOutcome::Continue;
    const int p = b.PlyStack->SearchState.Data.CornerDistance;
    const int ef = kEdgeDistance[b.BlackKingFile], er = kEdgeDistance[b.BlackKingRank];
    const bool outside = p > 0 ? ef + er > p : std::max(ef, er) > -p;
    if (outside && !b.HasWhiteMateInOne()) return TSectionOutcome::Prune;
    return TSectionOutcome::Continue;
}
