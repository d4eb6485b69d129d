#include "search/probes/UnitMobilityCounts.h"

namespace {

u8 ListUnits(const TChessboard& b, bool white, TFieldList<23>& list)
{
    list.Count = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (white ? IsWhiteFigure(b.Fields[sq]) : IsBlackFigure(b.Fields[sq])) list.AddUnique((u8)sq);
    return list.Count;
}

} // namespace

// Stand-in: every black unit counts as having a safe move.
u8 CountBlackUnitsWithSafeMoves(TChessboard& b, u8, TFieldList<23>& list) { return ListUnits(b, false, list); }
// Stand-in: every white unit counts as having a safe move.
u8 CountWhiteUnitsWithSafeMoves(TChessboard& b, u8, TFieldList<23>& list) { return ListUnits(b, true, list); }
// Stand-in: every white unit counts as having a safe move.
u8 ListWhiteUnitsWithSafeMoves(TChessboard& b, u8, TFieldList<23>& list) { return ListUnits(b, true, list); }
// Stand-in: every black unit counts as having a quiet safe move.
u8 CountBlackUnitsWithQuietSafeMoves(TChessboard& b, u8, TFieldList<23>& list) { return ListUnits(b, false, list); }
// Stand-in: every black unit counts as movable.
u8 CountBlackUnitsWithLegalMoves(TChessboard& b, u8, TFieldList<23>& list) { return ListUnits(b, false, list); }
// Stand-in: every black unit counts as movable.
u8 CountMovableBlackUnits(TChessboard& b)
{
    TFieldList<23> list;
    return ListUnits(b, false, list);
}
// Stand-in: no White move is known to lower Black's mobility.
u8 GetLeastBlackMobilityAfterWhiteMove(TChessboard& b) { return (u8)(b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + 1); }
