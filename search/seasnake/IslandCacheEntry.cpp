#include "search/seasnake/IslandCacheEntry.h"

#include <cstring>

#include "core/AttacksGeometry.h"

namespace {

bool IsFreeClass(u8 c) { return c >= 1 && c <= 127; }

// Every black pawn that attacks `square` (one rank above it, one file aside) stands on the path.
bool AreAttackingPawnsOnPath(const TChessboard& board, int file, int rank, const u8* path, int depth)
{
    if (rank >= 7) return true;
    for (int side : {-1, 1}) {
        const int f = file + side;
        if (f < 0 || f > 7) continue;
        const int pawn = MakeSquare(f, rank + 1);
        if (board.Fields[pawn] != BPAWN) continue;
        bool onPath = false;
        for (int i = 0; i <= depth && !onPath; ++i) onPath = path[i] == pawn;
        if (!onPath) return false;
    }
    return true;
}

// The square (file, rank) when it is on the board and free; -1 otherwise.
int FreeSquareAt(const u8* classes, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7) return -1;
    const int square = MakeSquare(file, rank);
    return IsFreeClass(classes[square]) ? square : -1;
}

// The third square of a triangle with the neighbours s and n, or -1.
int FindTriangleSquare(const u8* classes, int sf, int sr, int nf, int nr)
{
    int t = -1;
    if (nf == sf) {
        for (int side : {-1, 1}) {
            t = FreeSquareAt(classes, sf + side, sr);
            if (t < 0) t = FreeSquareAt(classes, sf + side, nr);
            if (t >= 0) return t;
        }
        return -1;
    }
    if (nr == sr) {
        for (int side : {-1, 1}) {
            t = FreeSquareAt(classes, sf, sr + side);
            if (t < 0) t = FreeSquareAt(classes, nf, sr + side);
            if (t >= 0) return t;
        }
        return -1;
    }
    t = FreeSquareAt(classes, sf, nr);
    return t >= 0 ? t : FreeSquareAt(classes, nf, sr);
}

void MarkTriangles(TIslandCacheEntry& entry)
{
    u8* classes = entry.SquareClasses;
    for (int sf = 0; sf < 8; ++sf)
        for (int sr = 0; sr < 8; ++sr) {
            const int s = MakeSquare(sf, sr);
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int nf = sf + df, nr = sr + dr;
                    if ((df == 0 && dr == 0) || nf < 0 || nf > 7 || nr < 0 || nr > 7) continue;
                    // The class of s is read again for every neighbour: a mark made meanwhile counts.
                    const int n = MakeSquare(nf, nr);
                    if (!IsFreeClass(classes[s]) || classes[n] != 1) continue;
                    const int t = FindTriangleSquare(classes, sf, sr, nf, nr);
                    if (t < 0) continue;
                    const i8 ps = entry.PathResults[s], pn = entry.PathResults[n], pt = entry.PathResults[t];
                    if (ps == pn && pn == pt) {
                        classes[s] = classes[n] = classes[t] = IslandTriangleSquare;
                        continue;
                    }
                    const i8 least = ps < pn ? (ps < pt ? ps : pt) : (pn < pt ? pn : pt);
                    if (ps != least) classes[s] = IslandTriangleSquare;
                    if (pn != least) classes[n] = IslandTriangleSquare;
                    if (pt != least) classes[t] = IslandTriangleSquare;
                }
        }
}

} // namespace

void EnumerateReachableFieldsRec(const TChessboard& board, TFieldList<64>& reached, int file, int rank, const u8* classes,
                                 u8* path, int depth)
{
    const int s = MakeSquare(file, rank);
    reached.AddUnique((u8)s);
    path[depth] = (u8)s;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int n = MakeSquare(f, r);
            if (reached.Contains((u8)n)) continue;
            const u8 c = classes[n];
            const bool enter = IsFreeClass(c) || (c == IslandPawnGuardedSquare && AreAttackingPawnsOnPath(board, f, r, path, depth));
            if (enter) EnumerateReachableFieldsRec(board, reached, f, r, classes, path, depth + 1);
        }
}

void EnumerateReachableFields(TChessboard& board, TIslandCacheEntry& entry, u8 square)
{
    TFieldList<64> reached;
    u8 path[64];
    EnumerateReachableFieldsRec(board, reached, board.WhiteKingFile, board.WhiteKingRank, entry.SquareClasses, path, 0);
    entry.ReachedSquares.Merge(reached);
    // The walk from each reached square: the two rules disagree on which path search gives it. The enumeration's
    // steps name the plain search with a visited-square map; the king-path search names this enumeration as
    // a caller of FindWhiteKingPathWithSafeFirstStep with the same arguments (depth 0, bound 255). The latter
    // is followed: it is the program's path search that takes this map, it gives the same walk length, and
    // the first step it stores is, where there is a choice, one after which Black cannot give check.
    // Without a square in question (a ply stack with no sea-snake record passes none) there is no walk
    // to look for: a search towards square 255 would index past the board, so the results stay -1.
    // A path result is the path search's own answer, stored as it comes: -1 (255) both for a square with no
    // walk and for one not reached yet, never a 0 for "no walk". The readers take a walk from a result of 0
    // or more (the generator's walking king in the pawn phase), so a 0 would read as a walk that
    // ends where it starts.
    if (square < 64) {
        for (int i = 0; i < reached.Count; ++i) {
            const u8 r = reached.Fields[i];
            const u8 result = FindWhiteKingPathWithSafeFirstStep(board, (u8)SquareFile(r), (u8)SquareRank(r), (u8)SquareFile(square),
                                                                 (u8)SquareRank(square), entry.SquareClasses, path, 0,
                                                                 &entry.VisitedSquares, NoKingWalk);
            entry.PathResults[r] = (i8)result;
            if ((i8)result > 0) entry.FirstSteps[r] = result == 1 ? square : path[1];
        }
    }
    MarkTriangles(entry);
}
