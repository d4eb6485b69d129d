/*
 * Walks the squares of one colour by diagonal steps to see whether fixed pawns shut them in, and
 * separately tests one white move of the queen triangle. The walk is recursive: it gives up at the
 * first opening it meets and gathers squares and pawns in the caller's buffers as it goes. The
 * triangle test plays moves on child-slot copies and searches for a mate only after a black reply
 * that leaves the pattern.
 */
#include "search/probes/OneColourRegion.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/probes/ZugzwangTriangles.h"

namespace {

// The count lives in list[capacity], so the buffer needs capacity + 1 bytes and that byte must be
// zero before the first call. Once the list is full, further squares are dropped silently.
void AddOnce(u8* list, int capacity, int sq)
{
    u8& count = list[capacity];
    for (int i = 0; i < count; ++i)
        if (list[i] == sq) return;
    if (count < capacity) list[count++] = (u8)sq;
}

// Off-board neighbours count as empty, so edge squares need no special case.
bool IsEmptyAt(const TChessboard& b, int f, int r) { return !IsOnBoard(f, r) || b.Fields[MakeSquare(f, r)] == EMPTY; }

// A black pawn blocked by a white pawn, with nothing White's to take and no black man beside it.
bool IsFixedBlackPawn(const TChessboard& b, int f, int r)
{
    if (b.Fields[MakeSquare(f, r)] != BPAWN || r == 0 || b.Fields[MakeSquare(f, r - 1)] != WPAWN) return false;
    for (const int side : {-1, 1}) {
        if (!IsOnBoard(f + side, r)) continue;
        if (IsWhiteFigure(b.Fields[MakeSquare(f + side, r - 1)])) return false;
        if (IsBlackFigure(b.Fields[MakeSquare(f + side, r)])) return false;
    }
    return true;
}

} // namespace

// On false the lists keep what was gathered so far.
bool IsClosedOneColourRegion(const TChessboard& b, int f, int r, u8* path, i8 depth, u8* pawns, u8* fields)
{
    if (depth < 0 || depth >= 64) return false;
    path[depth] = (u8)MakeSquare(f, r);
    AddOnce(fields, 64, path[depth]);
    for (const int df : {-1, 1})
        for (const int dr : {-1, 1}) {
            const int nf = f + df, nr = r + dr;
            if (!IsOnBoard(nf, nr)) continue;
            const int n = MakeSquare(nf, nr);
            bool onPath = false;
            // Only the current path is barred, so a square can be reached again by another route;
            // AddOnce keeps it single in the list.
            for (int k = 0; k <= depth; ++k) onPath |= path[k] == n;
            if (onPath) continue;
            if (b.Fields[n] != EMPTY) {
                if (!IsFixedBlackPawn(b, nf, nr)) return false;
                AddOnce(pawns, 23, n);
                continue;
            }
            // A square is entered only if its side neighbours, all of the other colour, are empty.
            // The starting square itself is not tested this way.
            if (!IsEmptyAt(b, nf - 1, nr) || !IsEmptyAt(b, nf + 1, nr) || !IsEmptyAt(b, nf, nr - 1) || !IsEmptyAt(b, nf, nr + 1)) return false;
            if (!IsClosedOneColourRegion(b, nf, nr, path, (i8)(depth + 1), pawns, fields)) return false;
        }
    return true;
}

bool IsZugzwangTriangleWhiteMove(TChessboard& board, const TMove& move)
{
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = move;
    if (!child.MakeWhiteMove(&m)) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(child, replies);
    int leaving = -1;
    bool anyLegal = false;
    for (int i = 0; i < n && leaving < 0; ++i) {
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove reply = replies[i];
        const i8 r = grandchild.MakeBlackMove(&reply, false);
        if (r < 0) return false;
        if (r == 0) continue;
        anyLegal = true;
        // The first reply that leaves the pattern ends the loop, and it alone is searched below.
        if (!MatchesZugzwangTrianglePosition(grandchild)) leaving = i;
    }
    if (!anyLegal || leaving < 0) return true;
    TChessboard& g = CopyIntoChildSlot(child);
    TMove reply = replies[leaving];
    if (g.MakeBlackMove(&reply, false) < 1) return false;
    const int c = g.PliesLeft < 13 ? g.PliesLeft : 13;
    if (c == 0) return false;
    const u32 heur = g.Heur, params = g.HeurParams;
    g.Heur = heur & ~(u32)SH_ZUGZWANGTRIANGLES;
    g.HeurParams = ComputeHeurParams(g);
    bool mate = false;
    // Odd depths only, shortest first: with 6 plies left it tries 1, 3 and 5.
    for (int depth = 1; depth <= c && !mate; depth += 2) mate = SearchWhiteNodeToDepth(g, (u16)depth) == 1;
    g.Heur = heur;
    g.HeurParams = params;
    return mate;
}
