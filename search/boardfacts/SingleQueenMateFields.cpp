/*
 * Finds the squares on which the black king could be mated by the queen alone and packs up to four
 * of them into one number. Each square of the board goes through a pocket test: the neighbours
 * open to the king choose an axis, the axis gives one or two queen squares two steps away, and one
 * of them must be out of Black's reach. The hits are then sorted and packed, and the distance test
 * unpacks them again. The board is only read, so king and queen are judged without being moved.
 */
#include "search/boardfacts/SingleQueenMateFields.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"

namespace {

bool OnBoard(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

// On the board, no black man but the king on it, and no white attacker other than the queen itself.
bool IsFree(const TChessboard& b, int x, int y)
{
    // A white man on the square does not close it: unguarded, it could be taken by the king.
    if (!OnBoard(x, y)) return false;
    const u8 code = b.Fields[MakeSquare(x, y)];
    if (IsBlackFigure(code) && code != BKING) return false;
    u8 list[16];
    const u8 n = b.ListWhiteFiguresAttackingField(x, y, list);
    if (n == 0) return true;
    return n == 1 && b.WhiteQueens > 0 && b.WhiteQueenField >= 0 && list[0] == (u8)b.WhiteQueenField;
}

// The letter is the axis of the king's open neighbour, row or file; the digit counts the free
// diagonal squares on that side.
enum class TPocket { None, H1, H0, V1, V0 };

bool IsQueenFieldSafe(const TChessboard& b, int x, int y)
{
    u8 attacker;
    return !FindBlackAttackerOfFieldExceptKingMarkPinned(b, x, y, &attacker);
}

} // namespace

bool IsSingleQueenMateField(const TChessboard& b, int x, int y)
{
    if (!IsFree(b, x, y)) return false;
    TPocket kind = TPocket::None;
    int side = 0;
    for (int d : {-1, 1}) {
        if (!IsFree(b, x + d, y)) continue;
        // The square straight behind the king is left untested, because a queen checking along the
        // row also covers it through him.
        if (IsFree(b, x - d, y + 1) || IsFree(b, x - d, y - 1) || IsFree(b, x, y + 1) || IsFree(b, x, y - 1)) continue;
        const bool d1 = IsFree(b, x + d, y + 1), d2 = IsFree(b, x + d, y - 1);
        if (d1 && d2) continue;
        // With the king on a1, b1 and b2 free and a2 closed, this is H1 with side 1, and the queen
        // belongs on c1, where she also covers b2.
        kind = d1 != d2 ? TPocket::H1 : TPocket::H0;
        side = d;
        break;
    }
    // Files are tried only when no row pocket was found; a row pocket whose queen squares fail is
    // not retried as a file pocket.
    if (kind == TPocket::None) {
        for (int e : {-1, 1}) {
            if (!IsFree(b, x, y + e)) continue;
            if (IsFree(b, x - 1, y - e) || IsFree(b, x + 1, y - e) || IsFree(b, x - 1, y) || IsFree(b, x + 1, y)) continue;
            const bool d1 = IsFree(b, x - 1, y + e), d2 = IsFree(b, x + 1, y + e);
            if (d1 && d2) continue;
            kind = d1 != d2 ? TPocket::V1 : TPocket::V0;
            side = e;
            break;
        }
    }
    int queen[2][2];
    int count = 0;
    switch (kind) {
    case TPocket::None: return false;
    case TPocket::H1:
        if (!OnBoard(x + 2 * side, y)) return false;
        queen[count][0] = x + 2 * side, queen[count++][1] = y;
        break;
    case TPocket::V1:
        if (!OnBoard(x, y + 2 * side)) return false;
        queen[count][0] = x, queen[count++][1] = y + 2 * side;
        break;
    // No diagonal needs covering, so either side will do. The bounds keep the queen on the board:
    // x = 1 leaves only file 3, x = 4 gives files 2 and 6.
    case TPocket::H0:
        if (x >= 2) queen[count][0] = x - 2, queen[count++][1] = y;
        if (x <= 5) queen[count][0] = x + 2, queen[count++][1] = y;
        break;
    case TPocket::V0:
        if (y <= 5) queen[count][0] = x, queen[count++][1] = y + 2;
        if (y >= 2) queen[count][0] = x, queen[count++][1] = y - 2;
        break;
    }
    for (int i = 0; i < count; ++i)
        if (IsQueenFieldSafe(b, queen[i][0], queen[i][1])) return true;
    return false;
}

int CompareFieldsByEdgeDistance(const void* a, const void* b)
{
    const int fa = *static_cast<const u8*>(a), fb = *static_cast<const u8*>(b);
    auto isCorner = [](int f) { return f == 0 || f == 7 || f == 56 || f == 63; };
    auto edge = [](int f) { return std::min(EdgeDistance[SquareFile(f)], EdgeDistance[SquareRank(f)]); };
    if (isCorner(fa)) return 1;
    if (isCorner(fb)) return -1;
    // A negative result puts the first field ahead: edge values 3 and 1 give 1 - 3 = -2.
    return edge(fb) - edge(fa);
}

u32 GetPackedCandidateFields(const TChessboard& b)
{
    u8 fields[64];
    int count = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            if (IsSingleQueenMateField(b, x, y)) fields[count++] = (u8)MakeSquare(x, y);
    if (count == 0) return NoPackedFields;
    std::qsort(fields, (size_t)count, 1, &CompareFieldsByEdgeDistance);
    u32 packed = NoPackedFields;
    // Fields 27 and 36 give 255, 65307, 16718628: low byte 36, then 27, then the 255 marker. A
    // fourth field pushes the marker out of the 32 bits.
    for (int i = 0; i < std::min(count, 4); ++i) packed = packed * 256 + fields[i];
    return packed;
}

bool IsAnyPackedFieldFarFromWhiteKing(const TChessboard& b, u32 packed)
{
    if (packed == NoPackedFields) return false;
    for (int i = 0; i < 4; ++i) {
        const int f = (int)((packed >> (8 * i)) & 0xFF);
        // The marker must end the walk, since the zero bytes above it would read as square a1.
        if (f == 255) return false;
        const int d = std::max(std::abs(SquareFile(f) - b.WhiteKingFile), std::abs(SquareRank(f) - b.WhiteKingRank));
        if (d > 2) return true;
    }
    return false;
}
