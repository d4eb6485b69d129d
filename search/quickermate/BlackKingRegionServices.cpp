#include "search/quickermate/BlackKingRegionServices.h"

#include <algorithm>

#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "search/boardtests/PawnDomination.h"

namespace {

u8 SpanOfRegion(const TChessboard& b)
{
    const int king = b.BlackKingSquare();
    TFieldList<64> region;
    CollectBlackKingRegion(b, king, region);
    // The region walk never steps back onto the king's own square (a black man stands there).
    if (!b.IsFieldAttackedByWhiteByScan(b.BlackKingFile, b.BlackKingRank)) region.AddUnique((u8)king);
    bool files[8] = {}, ranks[8] = {};
    for (int i = 0; i < region.Count; ++i) {
        files[SquareFile(region.Fields[i])] = true;
        ranks[SquareRank(region.Fields[i])] = true;
    }
    return (u8)std::min(std::count(files, files + 8, true), std::count(ranks, ranks + 8, true));
}

} // namespace

u8 FindAdvancingBlackPawn(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (r > 3 || r == 0 || b.Fields[sq] != BPAWN) continue;
        int tf = f;
        for (const int df : {-1, 1}) {
            const int cf = f + df;
            if (cf < 0 || cf > 7 || b.Fields[MakeSquare(cf, r - 1)] != WPAWN) continue;
            if (b.IsFieldAttackedByWhiteByScan(cf, r - 1)) continue;
            tf = cf;
            break;
        }
        if (IsPinnedForCapture(b, false, sq, MakeSquare(tf, r - 1))) continue;
        if (AreOtherWhiteFiguresFree(b, tf, r - 1)) return (u8)sq;
    }
    return 255;
}

u8 GetBlackKingRegionSpan(const TChessboard& b) { return SpanOfRegion(b); }

u8 GetBlackKingRegionSpanAfterMove(TChessboard& b, int from, int to)
{
    // Counted on a copy with the figure moved over the squares only; the scan-based attack tests and the
    // region walk read nothing else but the king's tracked square, which follows a king move.
    TChessboard moved = b;
    const u8 figure = moved.Fields[from];
    moved.Fields[to] = figure;
    moved.Fields[from] = EMPTY;
    if (figure == BKING) {
        moved.BlackKingFile = (i8)SquareFile(to);
        moved.BlackKingRank = (i8)SquareRank(to);
    }
    return SpanOfRegion(moved);
}
