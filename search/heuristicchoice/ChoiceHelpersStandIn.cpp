// Stand-ins of the king-zone and pawn predicates of the choice of special heuristics: not built yet. Each
// answers so that the choice adds no heuristic because of it (the passes are only less pruned).
#include "search/heuristicchoice/ChoiceHelpersStandIn.h"

// Stand-in: no black pawn promotes in time (no promoted-figure rule).
bool CanBlackPawnPromoteInTime(TChessboard&) { return false; }
// Stand-in: no field passes (the edge rule's line test finds nothing).
TFieldList<23>& FilterFieldsReachingSquareBesideBlackKing(TChessboard&, TFieldList<23>& out, const TFieldList<23>&)
{
    out.Count = 0;
    return out;
}
// Stand-in: no field passes.
TFieldList<23>& FilterRookLineFields(TChessboard&, TFieldList<23>& out, const TFieldList<23>&)
{
    out.Count = 0;
    return out;
}
// Stand-in: counts every possible pawn (the rook rule of SH_SAVEQUEEN/ROOK stays off).
u8 CountAdvancingWhitePawnsOnSeventhRank(TChessboard&) { return 8; }
// Stand-in: counts every possible pawn (the queen rule of SH_SAVEQUEEN/ROOK stays off where it asks).
u8 CountWhitePawnsInBlackKingZone(TChessboard&) { return 8; }
// Stand-in: no free field (the rook rule of SH_SAVEQUEEN/ROOK does not fire on it).
u8 CountFreeFieldsTwoStepsFromBlackKing(TChessboard&) { return 0; }
// Stand-in: no guard listed (the strict edge rule is not chosen on the guards).
TFieldList<23>& CollectWhiteGuardsOfBlackKingNeighbours(TChessboard&, TFieldList<23>& out)
{
    out.Count = 0;
    return out;
}
// Stand-in: no line piece listed.
TFieldList<23>& CollectWhiteLinePiecesGuardingBlackKingNeighbours(TChessboard&, TFieldList<23>& out)
{
    out.Count = 0;
    return out;
}
// Stand-in: Black can take (the strict edge rule is not chosen on the pawn wall).
bool CanBlackTakeAnyListedField(TChessboard&, const TFieldList<23>&) { return true; }
// Stand-in: no weak guard found.
TFieldList<23>& FindWeakSoleGuardOfBlackKingZone(TChessboard&, TFieldList<23>& out)
{
    out.Count = 0;
    return out;
}
// Stand-in: a white rook or queen reaches the zone (the edge rule with three heavy figures is skipped).
bool CanWhiteRookOrQueenReachBlackKingZone(TChessboard&) { return true; }
