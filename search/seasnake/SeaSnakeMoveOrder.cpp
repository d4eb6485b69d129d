#include "search/seasnake/SeaSnakeMoveOrder.h"

#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "search/boardfacts/IslandKingPath.h"
#include "search/seasnake/IslandKingTests.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/boardtests/CheckGiving.h"
#include "search/kingwalks/KingPathSearch.h"

namespace {

constexpr i8 PawnBesideKey = -126;
constexpr i8 FigureRepeatKey = -125;
// NodeFlags: the line is in the sea snake's pawn phase.
constexpr u16 NodeFlagPawnPhase = 0x1000;

// King distance; a missing square (255) counts as no distance, so that a pattern without an approach
// field orders by the target alone.
int Dist(int a, int b) { return a > 63 || b > 63 ? 0 : KingDistance(a, b); }

// The island's reading of a square: open when its class, taken as signed, is at least 1.
bool IsOpen(const u8* island, int sq) { return sq < 64 && (i8)island[sq] > 0; }

bool IsDiagonallyBelow(int a, int q)
{
    return (a == q - 7 && SquareFile(q) < 7) || (a == q - 9 && SquareFile(q) > 0);
}

// The square beside the king's target from which the king can lose a move against the approach field:
// the king then reaches the target in step with the pendulum figure. 255 when there is none.
u8 FindTriangleSquare(const TChessboard& b, u8 target, u8 approach, u8 next, const u8* island)
{
    const int king = b.WhiteKingSquare();
    if (next > 63 || approach > 63 || target > 63 || target == approach || KingDistance(target, next) != 1 ||
        KingDistance(king, target) != 2)
        return NoSquare;
    const int tf = SquareFile(target), tr = SquareRank(target);
    int x = -1;
    for (int f = std::max(tf - 1, 0); f <= std::min(tf + 1, 7); ++f)
        for (int r = std::max(tr - 1, 0); r <= std::min(tr + 1, 7); ++r) {
            const int sq = MakeSquare(f, r);
            if (sq == target || sq == next || !IsOpen(island, sq)) continue;
            if (x < 0 || SquareFile(x) != f) x = sq;
        }
    if (x < 0) return NoSquare;
    const int f0 = std::max(std::min(SquareFile(x), tf) - 1, 0), f1 = std::min(std::max(SquareFile(x), tf) + 1, 7);
    const int r0 = std::max(std::min(SquareRank(x), tr) - 1, 0), r1 = std::min(std::max(SquareRank(x), tr) + 1, 7);
    for (int f = f0; f <= f1; ++f)
        for (int r = r0; r <= r1; ++r) {
            const int z = MakeSquare(f, r);
            if (IsOpen(island, z) && KingDistance(king, z) == 1 && z != next && KingDistance(approach, z) == KingDistance(approach, next))
                return (u8)z;
        }
    return NoSquare;
}

// What the keys of one list share. The thorough twin (ByIsland) weighs the king's detours over black pawns
// and keys one higher at each fixed key, so that its moves that must come first stay apart from the -128
// of a king step that opens a pawn's way onto the island.
struct TOrderContext {
    u8 Target, Approach, Next, Triangle;
    const u8* Island;
    bool ByIsland;
    u8 NearestPawn;      // the nearest black pawn the king can go for (255 none), ByIsland only
    u8 NearestPawnWalk;  // the length of that walk
    u8 PawnStepReach;    // GetPawnStepIslandReach of the target (127 when the target is no square)
    int First() const { return ByIsland ? SeaSnakeFirstKey + 1 : SeaSnakeFirstKey; }
    int PawnBeside() const { return ByIsland ? PawnBesideKey + 1 : PawnBesideKey; }
    int FigureRepeat() const { return ByIsland ? FigureRepeatKey + 1 : FigureRepeatKey; }
};

// The king's walk past the nearest black pawn is short enough to be worth making first.
bool IsDetourWorthwhile(TChessboard& b, const TOrderContext& c, int from, int to, int e)
{
    const int xs = c.NearestPawn;
    const u8 v = GetIslandDetourLength(b, from, xs, c.Target);
    int w = v < 255 ? v + e : 127;
    const bool low = SquareRank(xs) < 3 || (b.Fields[xs - 16] == BPAWN && b.Fields[xs - 24] != EMPTY);
    if (!low) w -= 2;
    if (w >= 2 * c.PawnStepReach + 1 + e) return true;
    u8 walk[64];
    const u8 l = FindKingPath(b, (u8)SquareFile(to), (u8)SquareRank(to), (u8)SquareFile(xs), (u8)SquareRank(xs), c.Island, walk, 0, nullptr,
                              NoKingWalk);
    const int length = l == NoKingWalk ? 127 : l;
    return length - 1 < c.NearestPawnWalk;
}

// The black pawn's step down opens the square below it on the king's island, and the king is not caught
// there: the king goes for it before everything else.
bool DoesPawnStepOpenIsland(TChessboard& b, int pawn)
{
    if (SquareRank(pawn) < 2 || b.Fields[pawn - 8] != EMPTY) return false;
    for (int sq = pawn - 16; sq >= 0; sq -= 8) {
        const u8 code = b.Fields[sq];
        if (code == BPAWN) continue;
        if (code != EMPTY && code != WKING) return false;
        break;
    }
    const TSeaSnakeRecord& record = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    bool open = false;
    {
        TMovedFigure stepped(&b, (u8)pawn, (u8)(pawn - 8), 0);
        const TIslandCache::TSnapshot after = GetWhiteKingIsland(b, record.PendulumField2, record.PendulumField1);
        open = after && (i8)after->SquareClasses[pawn - 8] > 0;
    }
    return open && !CanWhiteKingBeCaughtOnAnIsland(b, SquareFile(pawn), SquareRank(pawn) - 1);
}

// A black pawn the king can go for from `to`: the shortest island walk to one within five king steps
// whose file lies open below it, as a key below every distance key; `key` unchanged when there is none.
int KeyOfPawnHunt(TChessboard& b, const TOrderContext& c, int from, int to, int key)
{
    int best = -1;
    const u8* island = c.Island;
    const int tf = SquareFile(to), tr = SquareRank(to);
    for (int f = std::max(tf - 5, 0); f <= std::min(tf + 5, 7); ++f)
        for (int r = std::max(tr - 5, 0); r <= std::min(tr + 5, 7); ++r) {
            const int pawn = MakeSquare(f, r);
            if (pawn == to || b.Fields[pawn] != BPAWN || !IsOpen(island, pawn) || !IsPawnOverOpenFile(b, pawn)) continue;
            if (HasPawnAbove(b, pawn) && CanWhiteKingBeCaughtOnAnIsland(b, f, r)) continue;
            if (KingDistance(to, pawn) < 2) {
                // Beside the pawn the king goes first when the pendulum figure cannot hold it off.
                TChessboard& child = CopyIntoChildSlot(b);
                TMove step{(u8)b.WhiteKingSquare(), (u8)to, 0, 0};
                if (child.MakeWhiteMove(&step) && CanPendulumFigureSwing(child, f, r)) return c.PawnBeside();
                continue;
            }
            const i8 g = GetKingPathLengthOnIslandMap(b, tf, tr, f, r, island);
            if (g < 0) continue;
            if (c.ByIsland) {
                // Only a pawn the step brings nearer counts.
                const i8 g0 = GetKingPathLengthOnIslandMap(b, SquareFile(from), SquareRank(from), f, r, island);
                if (g0 >= 0 && g >= g0) continue;
                if (DoesPawnStepOpenIsland(b, pawn)) return SeaSnakeFirstKey;
            }
            if (best < 0 || g < best) best = g;
        }
    if (best < 0) return key;
    return c.ByIsland ? best - 126 : best - 127;
}

bool IsKingMove(const TMove& m, const TChessboard* board) { return board && board->Fields[m.To] == WKING; }

// The key of one move, before the pawn captures of figures are put first; `figureTookPawn` is set for them.
int KeyOfMove(TChessboard& b, const TMove& m, const TOrderContext& c, bool& figureTookPawn)
{
    const TSeaSnakeRecord& record = b.PlyStack->SearchState.Data.SeaSnakeRecord;
    const u8* island = c.Island;
    const int from = m.From, to = m.To;
    const u8 mover = b.Fields[from];
    int k = 8 * Dist(to, c.Target) + Dist(to, c.Approach);
    const bool toNext = to == c.Next || to == c.Triangle;
    if (IsOpen(island, to)) {
        k -= 20;
        if (toNext && (!c.ByIsland || mover == WKING)) {
            const int e = Dist(to, record.PendulumField1);
            if (e < 2 || (e == 2 && Dist(to, c.Target) < 2)) {
                if (!c.ByIsland || c.NearestPawn > 63 || IsDetourWorthwhile(b, c, from, to, e)) return c.First();
            }
            k -= 70;
        }
    }
    u8 captured = b.Fields[to];
    int pawnSquare = to;
    if (captured == EMPTY && mover == WPAWN && SquareFile(from) != SquareFile(to)) {
        captured = BPAWN;
        pawnSquare = b.LastMove.To;
    }
    bool toStep7 = false;
    if ((to == record.PendulumField2 || to == record.PendulumField1) && IsBlackFigure(captured) && captured > BPAWN) {
        k -= toNext ? 10 : 80;
    } else if (captured == BPAWN && (b.NodeFlags & NodeFlagPawnPhase) && !(c.Approach < 64 && IsDiagonallyBelow(c.Approach, pawnSquare))) {
        // In the pawn phase a black pawn's capture is no target of its own unless it stands diagonally above
        // the approach field: the move is keyed by the figure that makes it.
    } else if (captured == BPAWN) {
        if (mover == WKING) {
            // Only a square of class 0 keeps the distance key here, where the other tests of the ordering ask
            // for an open square (above 0 taken as signed). The king's capture is judged by the walk down the
            // file below the pawn, which looks at the pawns themselves: a square that only the pawns could
            // shut (255) or that is closed for the walk (128 to 254) is left to that walk.
            if (island[to] == 0) return k;
            for (int sq = pawnSquare - 8; sq >= 0; sq -= 8) {
                const u8 code = b.Fields[sq];
                if (code == EMPTY || code == WKING) {
                    k = c.First();
                    break;
                }
                if (code != BPAWN) break;
            }
            if (c.Approach < 64 && IsDiagonallyBelow(c.Approach, pawnSquare)) k = c.First();
            toStep7 = true;
        } else {
            figureTookPawn = true;
            k = SeaSnakeLastKey;
        }
    }
    if (!toStep7) {
        if (mover == WPAWN) return c.First();
        if (mover != WKING) {
            const TChessboard* parent = b.Parent;
            const TChessboard* great = parent && parent->Parent ? parent->Parent->Parent : nullptr;
            if (parent && parent->LastMove.To == from) return c.FigureRepeat();
            if (parent && great && IsKingMove(parent->LastMove, parent) && IsKingMove(great->LastMove, great)) return c.FigureRepeat();
            return k;
        }
    }
    if (IsOpen(island, to) && k != c.First()) k = KeyOfPawnHunt(b, c, from, to, k);
    return k;
}

bool KeyLess(const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; }

// Among the moves of equal first key, those after which Black can give check go behind the others: their
// key is raised by one. A run with the last key, 127, keeps its key: 127 + 1 wraps to -128 in the byte, and
// the moves Black answers with a check would sort first of all instead of behind the run. There they go
// behind the others of the run by their mark.
void BreakLeadingTie(TChessboard& b, u8 count, TMove* moves)
{
    if (count < 2 || moves[0].SortKey != moves[1].SortKey) return;
    const u8 key = moves[0].SortKey;
    u8 run = 0;
    while (run < count && moves[run].SortKey == key) ++run;
    bool checked[MaxMovesPerPosition] = {};
    bool anyChecked = false;
    for (u8 i = 0; i < run; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove trial = moves[i];
        if (!child.MakeWhiteMove(&trial) || !CanBlackGiveCheck(child)) continue;
        if ((i8)key < SeaSnakeLastKey) moves[i].SortKey = (u8)(key + 1);
        else anyChecked = checked[i] = true;
    }
    if (!anyChecked) {
        std::stable_sort(moves, moves + run, KeyLess);
        return;
    }
    TMove kept[MaxMovesPerPosition];
    u8 n = 0;
    for (u8 i = 0; i < run; ++i)
        if (!checked[i]) kept[n++] = moves[i];
    for (u8 i = 0; i < run; ++i)
        if (checked[i]) kept[n++] = moves[i];
    std::copy(kept, kept + run, moves);
}

} // namespace

i8 KeyBeforeSmallest(i8 smallest) { return (i8)(u8)((u8)smallest - 1); }

namespace {

void OrderMoves(TChessboard& b, u8 count, TMove* moves, const TOrderContext& c)
{
    bool figureTookPawn = false;
    i8 smallest = SeaSnakeLastKey;
    for (u8 i = 0; i < count; ++i) {
        const i8 key = (i8)std::clamp(KeyOfMove(b, moves[i], c, figureTookPawn), -128, 127);
        moves[i].SortKey = (u8)key;
        smallest = std::min(smallest, key);
    }
    if (figureTookPawn) {
        const i8 first = KeyBeforeSmallest(smallest);
        for (u8 i = 0; i < count; ++i) {
            const TMove& m = moves[i];
            if (b.Fields[m.From] != WKING && (b.Fields[m.To] == BPAWN || (b.Fields[m.From] == WPAWN && b.Fields[m.To] == EMPTY &&
                                                                         SquareFile(m.From) != SquareFile(m.To))))
                moves[i].SortKey = (u8)first;
        }
    }
    std::stable_sort(moves, moves + count, KeyLess);
    BreakLeadingTie(b, count, moves);
}

} // namespace

void OrderSeaSnakeWhiteMoves(TChessboard& b, u8 count, TMove* moves, u8 target, u8 approach, u8 next, const u8* island)
{
    if (!b.PlyStack || count == 0) return;
    const TOrderContext c{target, approach, next, FindTriangleSquare(b, target, approach, next, island), island, false, NoSquare, 127, 127};
    OrderMoves(b, count, moves, c);
}

void OrderSeaSnakeWhiteMovesByIsland(TChessboard& b, u8 count, TMove* moves, u8 target, u8 approach, u8 next, const u8* island)
{
    if (!b.PlyStack || count == 0) return;
    const int king = b.WhiteKingSquare();
    const std::pair<u8, u8> nearest = FindNearestIslandPawn(b, SquareFile(king), SquareRank(king));
    const u8 reach = target < 64 ? GetPawnStepIslandReach(b, target) : 127;
    const TOrderContext c{target, approach, next, FindTriangleSquare(b, target, approach, next, island), island, true,
                          nearest.first, nearest.second, reach};
    OrderMoves(b, count, moves, c);
}
