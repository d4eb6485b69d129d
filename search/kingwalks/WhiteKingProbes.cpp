// White king steps and approach probes.
#include "search/kingwalks/WhiteKingProbes.h"

#include <algorithm>
#include <cstdlib>

#include "core/PlyStack.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ShortMateSearches.h"

namespace {

int KingDistance(int f1, int r1, int f2, int r2) { return std::max(std::abs(f1 - f2), std::abs(r1 - r2)); }

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsWhitePawnStuck(const TChessboard& b, int f, int r)
{
    if (r >= 7 || !IsBlackFigure(b.Fields[MakeSquare(f, r + 1)])) return false;
    for (int df : {-1, 1})
        if ((unsigned)(f + df) < 8 && IsBlackFigure(b.Fields[MakeSquare(f + df, r + 1)])) return false;
    return true;
}

template <int Distance>
bool StepKingAway(TChessboard& b, int file, int rank)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (KingDistance(kf, kr, file, rank) >= Distance) return true;
    const int from = MakeSquare(kf, kr);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int nf = kf + df, nr = kr + dr;
            if ((df == 0 && dr == 0) || (unsigned)nf >= 8 || (unsigned)nr >= 8 || (nf == file && nr == rank)) continue;
            const int to = MakeSquare(nf, nr);
            if (b.Fields[to] != EMPTY || KingDistance(nf, nr, file, rank) < Distance) continue;
            if (b.IsFieldAttackedByBlackWithoutFigure(nf, nr, from)) continue;
            b.Fields[from] = EMPTY;
            b.Fields[to] = WKING;
            b.WhiteKingFile = (i8)nf;
            b.WhiteKingRank = (i8)nr;
            return true;
        }
    return false;
}

} // namespace

u8 ListWhiteKingDiscoveredCheckSteps(const TChessboard& board, TFieldList<23>& list)
{
    const int king = board.WhiteKingSquare();
    int dx = 0, dy = 0;
    const int slider = FindWhiteSliderBehindOnBlackKingLine(board, king, board.BlackKingSquare(), dx, dy);
    if (slider < 0 || dx == 0 || dy == 0) return 0;
    const int kf = board.WhiteKingFile, kr = board.WhiteKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const bool alongDiagonal = (df == dx && dr == dy) || (df == -dx && dr == -dy);
            const int nf = kf + df, nr = kr + dr;
            if ((df == 0 && dr == 0) || alongDiagonal || (unsigned)nf >= 8 || (unsigned)nr >= 8) continue;
            if (IsWhiteFigure(board.Fields[MakeSquare(nf, nr)])) continue;
            if (board.IsFieldAttackedByBlackWithoutFigure(nf, nr, king)) continue;
            list.AddUnique((u8)MakeSquare(nf, nr));
        }
    return list.Count;
}

bool StepWhiteKingAwayFromField(TChessboard& board, int file, int rank) { return StepKingAway<2>(board, file, rank); }

bool StepWhiteKingOffField(TChessboard& board, int file, int rank) { return StepKingAway<1>(board, file, rank); }

u8 RatePathBetweenFields(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    u8 cost = 0;
    int f = fromFile, r = fromRank;
    // At most seven steps: each one brings both coordinates closer to the target.
    for (int steps = 0; (f != toFile || r != toRank) && steps < 8; ++steps) {
        if ((unsigned)f < 8 && (unsigned)r < 8) {
            const u8 code = board.Fields[MakeSquare(f, r)];
            if (code == WPAWN && IsWhitePawnStuck(board, f, r)) cost = (u8)(cost + 8);
            else if (IsWhiteFigure(code)) cost = (u8)(cost + 1);
            else if (IsBlackFigure(code)) cost = (u8)(cost + (board.IsFieldAttackedByBlack(f, r) ? 8 : 1));
        }
        f += Sign(toFile - f);
        r += Sign(toRank - r);
    }
    return cost;
}

// The cost of the path from the field two steps from the black king (on S's file, or on S's rank when S lies
// further off to the side) to S: the start counts, S itself does not.
u8 RateApproachToBlackKing(const TChessboard& board, int file, int rank)
{
    const int bf = board.BlackKingFile, br = board.BlackKingRank;
    if (KingDistance(file, rank, bf, br) <= 2) return 0;
    if (std::abs(file - bf) <= 1) return RatePathBetweenFields(board, file, br + 2 * Sign(rank - br), file, rank);
    return RatePathBetweenFields(board, bf + 2 * Sign(file - bf), rank, file, rank);
}

// Black in check gets no pass, so its copy would still have Black to move: a White mate search there would
// move White out of turn and answer about a position that cannot arise. The answer is then false (the caller
// asks only with Black not in check).
bool HasWhiteMateInFourAfterBlackPass(TChessboard& board)
{
    if (!board.PlyStack || board.IsWhiteToMove()) return false;
    TChessboard* child = MakeBlackPassChild(board);
    return child && HasWhiteMateInFour(*child);
}
