/*
 * Prices how obstructed a straight walk toward the black king is, and asks whether White threatens
 * mate in four if Black does nothing. The price comes from reading the squares alone, while the
 * threat is searched on a copy in the child slot and so needs a ply stack.
 */
#include "search/probes/BlackKingApproach.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/nodes/ShortMateSearches.h"
#include "search/probes/PassProbes.h"

namespace {

bool IsBlockedWhitePawnWithoutCapture(const TChessboard& b, int f, int r)
{
    if (r >= 7 || !IsBlackFigure(b.Fields[MakeSquare(f, r + 1)])) return false;
    if (f > 0 && IsBlackFigure(b.Fields[MakeSquare(f - 1, r + 1)])) return false;
    if (f < 7 && IsBlackFigure(b.Fields[MakeSquare(f + 1, r + 1)])) return false;
    return true;
}

int ObstacleCost(const TChessboard& b, int f, int r)
{
    const u8 code = b.Fields[MakeSquare(f, r)];
    if (code == EMPTY) return 0;
    if (IsBlackFigure(code)) return b.IsFieldAttackedByBlack(f, r) ? 8 : 1;
    if (code == WPAWN) return IsBlockedWhitePawnWithoutCapture(b, f, r) ? 8 : 1;
    return 1;
}

} // namespace

u8 GetBlackKingApproachCost(const TChessboard& b, int file, int rank)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (kf < 0 || KingDistance(file, rank, kf, kr) <= 2) return 0;
    int cost = 0;
    if (AbsInt(file - kf) >= 2) {
        const int step = file > kf ? 1 : -1;
        // Starting three files from the king leaves out the square two steps away, where the walk
        // ends: with the king on file 4 and the field on file 0, file 1 alone is priced.
        for (int f = kf + 3 * step; (file - f) * step > 0; f += step) cost += ObstacleCost(b, f, rank);
    } else {
        const int step = rank > kr ? 1 : -1;
        for (int r = kr + 3 * step; (rank - r) * step > 0; r += step) cost += ObstacleCost(b, file, r);
    }
    return (u8)cost;
}

bool TestMateInFourThreatAfterBlackPass(TChessboard& board)
{
    if (!board.PlyStack) return false;
    if (board.BlackKingChecker >= 0) {
        TChessboard& copy = CopyIntoChildSlot(board);
        return HasWhiteMateInFour(copy);
    }
    TChessboard* passed = MakeBlackPassChild(board);
    return passed && HasWhiteMateInFour(*passed);
}
