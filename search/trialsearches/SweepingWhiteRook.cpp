/*
 * Decides by elimination whether one white rook can sweep along the first rank: each unmet
 * condition ends the test with false. The pin test feeds this decision, because a bishop, rook or
 * queen that holds a pin is not counted as free. A separate check then weighs the rook against the
 * key figure, using the rook's rank, the black king and the black pawns.
 */
#include "search/trialsearches/SweepingWhiteRook.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/quickmates/SmallLookAheads.h"

namespace {

constexpr u8 WhiteBishopBit = 0x44, WhiteRookBit = 0x48;

// The occupied fields strictly between the field and the black king, walking towards the king: their
// number, and the first one.
int OccupiedBetween(const TChessboard& b, int field, int& first)
{
    // The field must share a rank, file or diagonal with the king; otherwise the walk misses the
    // king's square and runs off the board, so callers compare the distances first.
    const int fx = SquareFile(field), fy = SquareRank(field);
    const int dx = (b.BlackKingFile > fx) - (b.BlackKingFile < fx), dy = (b.BlackKingRank > fy) - (b.BlackKingRank < fy);
    int count = 0;
    first = -1;
    for (int x = fx + dx, y = fy + dy; x != b.BlackKingFile || y != b.BlackKingRank; x += dx, y += dy) {
        const int sq = MakeSquare(x, y);
        if (b.Fields[sq] == EMPTY) continue;
        if (count++ == 0) first = sq;
    }
    return count;
}

int FirstWhiteRook(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WROOK) return sq;
    return -1;
}

} // namespace

bool DoesWhiteFigurePinBlackFigure(const TChessboard& b, int field)
{
    const u8 code = b.Fields[field];
    const int fx = SquareFile(field), fy = SquareRank(field);
    const int adx = std::abs(b.BlackKingFile - fx), ady = std::abs(b.BlackKingRank - fy);
    int first;
    if ((code & WhiteBishopBit) == WhiteBishopBit && adx == ady && adx > 0) {
        if (OccupiedBetween(b, field, first) == 1 && (b.Fields[first] == BROOK || b.Fields[first] == BKNIGHT)) return true;
    }
    // A code that contains both masks reaches this test when its diagonal test found no pin.
    if ((code & WhiteRookBit) == WhiteRookBit) {
        if (adx != 0 && ady != 0) return false;
        if (OccupiedBetween(b, field, first) != 1) return false;
        return b.Fields[first] == BBISHOP || b.Fields[first] == BKNIGHT;
    }
    return false;
}

bool IsSweepingWhiteRookPosition(TChessboard& b)
{
    if (b.RootPliesLeft < 14) return false;
    if (b.WhitePawns > 0 && CountMobileWhitePawns(b) != 0) return false;
    // A lone rook skips the count of free figures and also the check of its way down to the first
    // rank.
    const bool loneRook = b.WhiteRooks == 1 && b.WhiteQueens + b.WhiteBishops + b.WhiteKnights == 0;
    if (!loneRook) {
        if (b.WhiteRooks == 0) return false;
        int free = 0, last = -1;
        for (int sq = 0; sq < 64; ++sq) {
            const u8 code = b.Fields[sq];
            if (code != WBISHOP && code != WROOK && code != WQUEEN) continue;
            if (DoesWhiteFigurePinBlackFigure(b, sq)) continue;
            ++free;
            last = sq;
        }
        // Zero free figures is accepted too: then every long-range figure, rooks included, is
        // pinning.
        if (free > 1) return false;
        if (free == 1) {
            if (b.Fields[last] != WROOK) return false;
            const int x = SquareFile(last), y = SquareRank(last);
            if (y != 0) {
                // From rank index 4 this checks 3, 2 and 1; the arrival square is tested only for
                // black attack here.
                for (int r = y - 1; r > 0; --r)
                    if (b.Fields[MakeSquare(x, r)] != EMPTY) return false;
                if (b.IsFieldAttackedByBlack(x, 0)) return false;
            }
        }
    }
    if (b.BlackPawns == 0) return false;
    // Any other man on the first rank, White's own king included, blocks the sweep.
    if (b.BlackKingRank != 0) {
        const int rook = FirstWhiteRook(b);
        for (int x = 0; x < 8; ++x)
            if (MakeSquare(x, 0) != rook && b.Fields[MakeSquare(x, 0)] != EMPTY) return false;
    }
    return CountBlackFiguresWithSafeMove(b) < 2;
}

bool PrefersSweepingRookToKeyFigure(const TChessboard& b)
{
    const int rook = FirstWhiteRook(b);
    if (rook < 0) return false;
    if (SquareRank(rook) != 0 || b.BlackKingRank != 0) return true;
    if (BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank)) return true;
    // With the rook on file 0 and the king on file 6, a pawn on file 3 gives true, while pawns
    // only on files 0 and 6 give false.
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != BPAWN) continue;
        const int x = SquareFile(sq);
        if (x != SquareFile(rook) && x != b.BlackKingFile) return true;
    }
    return false;
}
