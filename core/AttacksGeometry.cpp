// Pure square relations used by the attack and flight-square tests.
#include "core/AttacksGeometry.h"

// a1 jumps to b3 and c2 only, padded with its last jump; d4 has all eight.
static_assert(KnightJumps.Count[0] == 2 && KnightJumps.Offsets[0][0] == 10 && KnightJumps.Offsets[0][1] == 17 &&
              KnightJumps.Offsets[0][7] == 17);
static_assert(KnightJumps.Count[27] == 8 && KnightJumps.Offsets[27][0] == -17 && KnightJumps.Offsets[27][7] == 17);

namespace {

// The ends may come in either order, and equal ends enclose nothing, so the result is then false.
constexpr bool IsStrictlyBetween(int v, int a, int b) { return (a < v && v < b) || (b < v && v < a); }

constexpr bool IsCorner(int square)
{
    return (SquareFile(square) == 0 || SquareFile(square) == 7) && (SquareRank(square) == 0 || SquareRank(square) == 7);
}

// b1, g1, a2, h2, a7, h7, b8, g8: edge squares next to a corner.
constexpr bool IsEdgeSquareTouchingCorner(int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (IsCorner(square)) return false;
    return ((f == 0 || f == 7) && (r == 1 || r == 6)) || ((r == 0 || r == 7) && (f == 1 || f == 6));
}

} // namespace

bool IsFieldBetweenFields(int field, int a, int b)
{
    const int f = SquareFile(field), r = SquareRank(field);
    const int fa = SquareFile(a), ra = SquareRank(a), fb = SquareFile(b), rb = SquareRank(b);
    // All three squares must share the rank; a field off the common rank or file of A and B falls
    // through and is rejected at the diagonal test.
    if (r == ra && r == rb) return IsStrictlyBetween(f, fa, fb);
    if (f == fa && f == fb) return IsStrictlyBetween(r, ra, rb);
    if (fa == fb || AbsInt(fb - fa) != AbsInt(rb - ra)) return false;
    // Both ends need the diagonal check: for c3, e5 and field d2 the file lies between and d2 is
    // diagonal to c3, but it is 1 file and 3 ranks from e5.
    return AbsInt(f - fa) == AbsInt(r - ra) && AbsInt(f - fb) == AbsInt(r - rb) && IsStrictlyBetween(f, fa, fb);
}

bool IsMoveOnDiagonalThroughField(int field, u16 move)
{
    const int from = move & 0xFF, to = move >> 8;
    const int dA = (i8)(field - from), dB = (i8)(field - to);
    // Both differences need the same divisor, and zero passes, so the move's own squares count.
    // The field need not lie between them: from 0, to 27, field 36 gives 36 and 9.
    if (dA % 9 == 0 && dB % 9 == 0) return true;
    return dA % 7 == 0 && dB % 7 == 0;
}

bool IsFieldOnLongDiagonal(int field)
{
    // Bit n stands for file n: 0x42 on rank index 1 marks b2 and g2.
    static constexpr u8 kMaskByRank[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    return (kMaskByRank[SquareRank(field & 63)] >> SquareFile(field & 63)) & 1;
}

int ClampToInnerCoordinate(int coordinate)
{
    static constexpr u8 kInner[8] = {1, 1, 2, 3, 4, 5, 6, 6};
    // Out-of-range input is first pulled to 0 or 7, which also keeps the index inside the table:
    // -3 gives 1, 9 gives 6.
    return kInner[coordinate < 0 ? 0 : coordinate > 7 ? 7 : coordinate];
}

bool IsFieldStrictlyInsideRectangle(int file, int rank, int f1, int r1, int f2, int r2)
{
    return IsStrictlyBetween(file, f1, f2) && IsStrictlyBetween(rank, r1, r2);
}

bool AreFlightFieldsAroundCorner(const u8* squares, int count)
{
    bool corner = false;
    int touching = 0;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const int sq = squares[i] & 63;
        if (IsCorner(sq)) corner = true;
        if (IsEdgeSquareTouchingCorner(sq)) {
            ++touching;
            last = sq;
        }
    }
    if (!corner || touching == 0) return false;
    // The two need not touch the same corner, nor the corner found in the list.
    if (touching >= 2) return true;
    for (int i = 0; i < count; ++i) {
        const int sq = squares[i] & 63;
        // Here `last` is the single touching square: a1, b1, c1 passes through c1, while a1, b1,
        // b2 fails because b2 is no edge square.
        if (sq != last && !IsCorner(sq) && IsEdgeSquare(SquareFile(sq), SquareRank(sq)) && KingDistance(sq, last) == 1) return true;
    }
    return false;
}
