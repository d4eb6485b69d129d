// Field geometry: common neighbours, king routes, packed distances, lines and reach.
#include "search/boardtests/FieldGeometry.h"

#include "core/AttacksGeometry.h"
#include "search/boardtests/BlockedWhiteFigures.h"

namespace {

// Every field strictly between two fields of one line is empty (true for the same field or neighbours).
bool IsBetweenEmpty(const TChessboard& b, int fa, int ra, int fb, int rb)
{
    // The two fields must share a rank, file or diagonal. The walk stops only on exactly (fb, rb),
    // which steps of this kind would miss for other pairs.
    const int sf = Sign(fb - fa), sr = Sign(rb - ra);
    if (fa == fb && ra == rb) return true;
    for (int x = fa + sf, y = ra + sr; x != fb || y != rb; x += sf, y += sr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

// A field holding a black figure can pass, since White may take it; a field with a white figure
// cannot be stepped on.
bool IsSafeForWhite(const TChessboard& b, int sq)
{
    return !IsWhiteFigure(b.Fields[sq]) && !b.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq));
}

// With no common neighbour the list is empty and the answer is false, which
// CountIfNoSafeCommonNeighbour relies on to count that case.
bool HasSafeCommonNeighbour(const TChessboard& b, int a, int t)
{
    TFieldList<23> common;
    CollectCommonNeighbourFields((i8)a, (i8)t, common);
    for (int i = 0; i < common.Count; ++i)
        if (IsSafeForWhite(b, common.Fields[i])) return true;
    return false;
}

// Visits up to eight fields, file by file, leaving out the centre and whatever lies off the board.
// There is no early stop, so visitors gather their result over all calls.
template <typename Visit>
void ForEachNeighbour(int file, int rank, Visit visit)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsOnBoard(file + df, rank + dr)) visit(MakeSquare(file + df, rank + dr));
}

} // namespace

void CollectCommonNeighbourFields(i8 a, i8 b, TFieldList<23>& list)
{
    list.Count = 0;
    if (a < 0 || a > 63 || b < 0 || b > 63 || KingDistance(a, b) != 2) return;
    const int fa = SquareFile(a), ra = SquareRank(a), fb = SquareFile(b), rb = SquareRank(b);
    const int df = AbsInt(fa - fb), dr = AbsInt(ra - rb);
    // The middle rank is used only where the ranks differ by 2, the middle file only where the
    // files do, so the halving is exact wherever its result is read.
    const int m = (ra + rb) / 2, c = (fa + fb) / 2;
    auto add = [&](int f, int r) { list.AddUnique((u8)MakeSquare(f, r)); };
    // The king distance is 2, so equal files mean ranks two apart. For e1 and e3 the middle rank
    // is the second and the list is d2, e2, f2; on the a- or h-file the outer field drops out.
    if (df == 0) {
        if (fa > 0) add(fa - 1, m);
        add(fa, m);
        if (fa < 7) add(fa + 1, m);
    } else if (df == 1) {
        add(fa, m);
        add(fb, m);
    } else if (dr == 2) {
        add(c, m);
    } else if (dr == 1) {
        add(c, ra);
        add(c, rb);
    } else {
        // Here both fields lie on one rank, so the three candidates stand on the middle file,
        // listed from the highest rank down.
        if (ra < 7) add(c, ra + 1);
        add(c, ra);
        if (ra > 0) add(c, ra - 1);
    }
}

bool DoesFieldPathApproachField(const TChessboard& board, const u8* fields, i8 count, i8 target)
{
    if (count < 1 || target < 0 || target > 63) return false;
    for (int i = 0; i < count; ++i) {
        const int d = KingDistance(fields[i], target);
        if (d < 2) return true;
        // The last field of the path must be next to the target itself, or on it; only earlier
        // fields may count through a safe field in between.
        if (i < count - 1 && d == 2 && HasSafeCommonNeighbour(board, fields[i], target)) return true;
    }
    return false;
}

// Adds to what the counter already holds, so a caller can sum over several pairs and must set the
// start value.
void CountIfNoSafeCommonNeighbour(const TChessboard& board, u8* counter, i8 file1, i8 rank1, i8 file2, i8 rank2)
{
    if (!HasSafeCommonNeighbour(board, MakeSquare(file1, rank1), MakeSquare(file2, rank2))) ++*counter;
}

u8 PackedDistance(int a, int b)
{
    const int df = AbsInt(SquareFile(a) - SquareFile(b)), dr = AbsInt(SquareRank(a) - SquareRank(b));
    // From a1 to d3 the differences are 3 and 2, giving 16 * 3 + 5 = 53. The sum of the
    // differences is at most 14, so it cannot spill into the king distance above it.
    return (u8)(16 * (df > dr ? df : dr) + df + dr);
}

u8 GetMinPackedDistance(i8 file, i8 rank, const TFieldList<64>& list)
{
    // No real distance exceeds 126, so 127 is beaten by the first entry and survives only for an
    // empty list.
    u8 best = 127;
    for (int i = 0; i < list.Count; ++i) {
        const u8 d = PackedDistance(MakeSquare(file, rank), list.Fields[i]);
        if (d < best) best = d;
    }
    return best;
}

u8 GetMaxPackedDistance(i8 file, i8 rank, const TFieldList<64>& list)
{
    // An empty list needs its own answer, because 0 is the real distance of a field to itself.
    if (list.Count == 0) return 255;
    u8 best = 0;
    for (int i = 0; i < list.Count; ++i) {
        const u8 d = PackedDistance(MakeSquare(file, rank), list.Fields[i]);
        if (d > best) best = d;
    }
    return best;
}

u8 CountFreeFieldsOnBlackKingLine(const TChessboard& board, i8 field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    // Only the signs are used, so the king need not stand on the line: from a1 with the king on b3
    // both steps are 1 and the a1-h8 diagonal is counted.
    const int sf = Sign(board.BlackKingFile - f), sr = Sign(board.BlackKingRank - r);
    if (sf == 0 && sr == 0) return 0;
    int n = 0;
    for (int dir : {1, -1})
        for (int x = f + dir * sf, y = r + dir * sr; IsOnBoard(x, y) && board.Fields[MakeSquare(x, y)] == EMPTY; x += dir * sf, y += dir * sr)
            ++n;
    return (u8)n;
}

i8 HasBlackOfficerNextToField(const TChessboard& board, u8 file, u8 rank)
{
    bool found = false;
    // One comparison is enough only while the codes of the black bishop, rook, queen and knight
    // are the ones at or above BBISHOP. Reordering the figure codes would break it.
    ForEachNeighbour(file, rank, [&](int sq) { found = found || board.Fields[sq] >= BBISHOP; });
    return found ? 1 : -1;
}

u8 CountBlackFiguresAroundField(const TChessboard& board, u8 file, u8 rank)
{
    int n = 0;
    ForEachNeighbour(file, rank, [&](int sq) { n += IsBlackFigure(board.Fields[sq]); });
    return (u8)n;
}

bool IsLineHeldByRooksOnly(const TChessboard& board, i8 file1, i8 rank1, i8 file2, i8 rank2)
{
    if (file1 != file2 && rank1 != rank2) return false;
    // The first field's figure sets the reference colour; the walk below starts beyond it and
    // stops short of the second field.
    const u8 colour = board.Fields[MakeSquare(file1, rank1)] & FC_COLOUR_MASK;
    const int sf = Sign(file2 - file1), sr = Sign(rank2 - rank1);
    if (sf == 0 && sr == 0) return true;
    int others = 0;
    for (int x = file1 + sf, y = rank1 + sr; x != file2 || y != rank2; x += sf, y += sr) {
        const u8 code = board.Fields[MakeSquare(x, y)];
        if (code == EMPTY) continue;
        if ((code & FT_ROOK) == 0) return false;
        // The first figure of another colour is let through and the second one ends the test,
        // while figures of the reference colour are not limited.
        if ((code & FC_COLOUR_MASK) != colour && ++others > 1) return false;
    }
    return true;
}

bool CanWhiteRookReachField(const TChessboard& board, i8 rookField, u8 file, i8 rank, i8 moves)
{
    const int sf = SquareFile(rookField), sr = SquareRank(rookField), tf = file, tr = rank;
    if (sf == tf && sr == tr) return true;
    // The one-move reach along a common line is defined by the figures between staying where they are
    // (AreWhiteFiguresOnLineImmobile), not by the line being cleared (CanLineBetweenFieldsBeCleared): the
    // two walks answer the other way round for a white figure that can step off the line.
    if ((sf == tf || sr == tr) && AreWhiteFiguresOnLineImmobile(board, sf, sr, tf, tr)) return true;
    if (moves == 1) return false;
    // Tries the corner on the rook's file, then below the one on its rank: from a1 to h8 these are
    // a8 and h1. When the ranks are equal this corner would be the rook's own field, so it is left
    // out, and likewise the other one for equal files.
    if (tr != sr && IsBetweenEmpty(board, sf, sr, sf, tr) && IsBetweenEmpty(board, tf, tr, sf, tr) &&
        !board.IsFieldAttackedByBlack(sf, tr))
        return true;
    if (tf == sf) return false;
    return IsBetweenEmpty(board, sf, sr, tf, sr) && IsBetweenEmpty(board, tf, tr, tf, sr) && !board.IsFieldAttackedByBlack(tf, sr);
}

bool CanWhiteBishopReachField(const TChessboard& board, i8 bishopField, i8 file, i8 rank, i8 moves)
{
    const int sf = SquareFile(bishopField), sr = SquareRank(bishopField), tf = file, tr = rank;
    if (sf == tf && sr == tr) return true;
    if (AbsInt(sf - tf) == AbsInt(sr - tr) && AreWhiteFiguresOnLineImmobile(board, sf, sr, tf, tr)) return true;
    if (moves == 1) return false;
    // Tries every field where the bishop could stop on its first move and asks whether the target
    // lies on a clear diagonal from there.
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            for (int x = sf + df, y = sr + dr; IsOnBoard(x, y); x += df, y += dr) {
                const u8 code = board.Fields[MakeSquare(x, y)];
                if (IsWhiteFigure(code)) break;
                if (AbsInt(x - tf) == AbsInt(y - tr) && IsBetweenEmpty(board, x, y, tf, tr) && !board.IsFieldAttackedByBlack(x, y))
                    return true;
                // A black figure ends the ray only after its own field was tried, because the
                // bishop can stop there by taking it; a white figure ends the ray before that.
                if (code != EMPTY) break;
            }
    return false;
}
