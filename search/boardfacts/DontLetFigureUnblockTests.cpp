// The SH_DONTLETFIGUREUNBLOCK tests of the reply filters.
#include "search/boardfacts/DontLetFigureUnblockTests.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f <= 7 && r >= 0 && r <= 7; }

// 0, 1 or 2 (two or more): the directions of a black slider whose first two squares are empty, or
// the knight's jumps onto squares without a black figure.
int Mobility(const TChessboard& b, int s)
{
    // The count stops at two because the callers ask no more than whether it has reached that.
    const u8 code = b.Fields[s];
    const int f = SquareFile(s), r = SquareRank(s);
    int n = 0;
    if (code == BKNIGHT) {
        static constexpr int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& j : jumps)
            if (OnBoard(f + j[0], r + j[1]) && !IsBlackFigure(b.Fields[MakeSquare(f + j[0], r + j[1])]) && ++n >= 2) return 2;
        return n;
    }
    const bool diagonal = code == BBISHOP || code == BQUEEN, straight = code == BROOK || code == BQUEEN;
    // Kings, pawns and empty squares end here with 0, so to the callers they look immobile.
    if (!diagonal && !straight) return 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            if ((df != 0 && dr != 0) ? !diagonal : !straight) continue;
            // Two squares must fit on the board: a bishop on b2 gets nothing for the direction of
            // a1, even when a1 is empty.
            if (!OnBoard(f + 2 * df, r + 2 * dr)) continue;
            if (b.Fields[MakeSquare(f + df, r + dr)] == EMPTY && b.Fields[MakeSquare(f + 2 * df, r + 2 * dr)] == EMPTY && ++n >= 2) return 2;
        }
    return n;
}

// Without a ply stack the count is 0, which lets callers with a positive count use the stack
// directly. The cap of 8 bounds their loops over the watched entries.
int WatchedCount(const TChessboard& b) { return b.PlyStack ? std::min<int>(b.PlyStack->SearchState.Data.UnblockCount, 8) : 0; }

// No move of the line from the board up to the root ended on the square.
bool NoMoveEndedOn(const TChessboard& b, int square)
{
    // The walk stops at the board without a parent, so the root's own last move is not looked at.
    for (const TChessboard* x = &b; x && x->Parent; x = x->Parent)
        if (x->LastMove.To == square) return false;
    return true;
}

} // namespace

bool IsDontLetFigureUnblockField(const TChessboard& b, int square)
{
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK)) return false;
    const int n = WatchedCount(b);
    for (int i = 0; i < n; ++i)
        if (b.DontLetFigureUnblock[i] == square) return true;
    return false;
}

u8 FindDontLetFigureUnblockIndex(const TChessboard& b, int square)
{
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK)) return 255;
    // Only the used entries, the ply stack's watched count of them: none while the count is 0.
    const int n = WatchedCount(b);
    // Entries of 128 and above are no squares; the first test keeps a marker such as 255 from
    // matching an equal argument.
    for (int i = 0; i < n; ++i)
        if (b.DontLetFigureUnblock[i] < 128 && b.DontLetFigureUnblock[i] == square) return (u8)i;
    return 255;
}

u8 TestDontLetFigureUnblockCandidate(const TChessboard& b, int from, int to, const u8* blocked, int blockedCount)
{
    const int watched = WatchedCount(b);
    // Some blocked figure must be left over beyond the watched ones, otherwise there is nothing to
    // free.
    if (blockedCount <= watched || !b.PlyStack) return 0;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const bool relaxed = s.bUnblockListPerBoard != 0;
    const TChessboard* root = s.RootBoard;
    const int ff = SquareFile(from), fr = SquareRank(from);
    // The first figure that passes decides the answer, so the order of `blocked` matters.
    for (int i = 0; i < blockedCount; ++i) {
        const int c = blocked[i];
        if (c >= 64) continue;
        bool listed = false;
        for (int k = 0; k < watched; ++k) listed = listed || s.UnblockCurrentFields[k] == c;
        if (listed) continue;
        // In the per-board mode the square must still hold the black figure it held at the root.
        // An equal code is not enough, since a like figure may have moved there, hence the walk
        // over the line's moves.
        if (relaxed && (!root || b.Fields[c] != root->Fields[c] || !IsBlackFigure(b.Fields[c]) || !NoMoveEndedOn(b, c))) continue;
        // A blocked figure that makes the reply itself is not freed by it, and one with two ways
        // out needs no freeing.
        if (c == from || Mobility(b, c) >= 2) continue;
        const u8 code = b.Fields[c];
        const int cf = SquareFile(c), cr = SquareRank(c);
        const int df = ff - cf, dr = fr - cr;
        if (code == BKNIGHT) {
            // Only a knight's jump has offsets with the product 2 (1 times 2), so `from` is a
            // square this knight gains.
            if (AbsInt(df) * AbsInt(dr) == 2) return 2;
            continue;
        }
        const bool diagonal = AbsInt(df) == AbsInt(dr), straight = df == 0 || dr == 0;
        const bool fits = code == BQUEEN ? (diagonal || straight) : code == BROOK ? straight : code == BBISHOP ? diagonal : false;
        if (!fits) continue;
        const int d = KingDistance(c, from);
        if (d == 1) {
            // The square behind `from` as seen from the blocked figure: for a rook on a8 and
            // `from` on b8 it is c8. If that is off the board or holds a black figure, the slider
            // gains b8 alone and the answer is 1; otherwise it gets further and the answer is 2.
            const int mf = 2 * ff - cf, mr = 2 * fr - cr;
            if (!OnBoard(mf, mr) || IsBlackFigure(b.Fields[MakeSquare(mf, mr)])) return 1;
            return 2;
        }
        if (relaxed && d == 2) {
            // On a shared line a distance of 2 means offsets of 0 or 2 either way, so halving them
            // gives the square between: b8 for a8 and c8. The reply must not land there, or the
            // line stays shut.
            const int middle = MakeSquare(cf + df / 2, cr + dr / 2);
            if (b.Fields[middle] == EMPTY && middle != to) return 2;
        }
    }
    return 0;
}

u8 TestDontLetFigureUnblockCandidate(const TChessboard& b, int from, int to)
{
    // The blocked-figure analysis of the search root keeps its figures in the ply stack.
    if (!b.PlyStack) return 0;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // The elements are single bytes, so sizeof is also the number of entries.
    const int count = std::min<int>(s.FixedBlackFigureCount, sizeof s.FixedBlackFigureFields);
    return TestDontLetFigureUnblockCandidate(b, from, to, s.FixedBlackFigureFields, count);
}

u8 TestDontLetFigureUnblockObstruction(const TChessboard& c, int, int t)
{
    const int watched = WatchedCount(c);
    // This also covers a missing ply stack, which the next line would otherwise dereference.
    if (watched == 0) return 0;
    const TSearchStateData& s = c.PlyStack->SearchState.Data;
    const int tf = SquareFile(t), tr = SquareRank(t);
    for (int i = 0; i < watched; ++i) {
        const int w = c.DontLetFigureUnblock[i], listed = s.UnblockCurrentFields[i];
        // Skips unused entries and the case where the watched figure itself made the move.
        if (w >= 128 || w == t) continue;
        if (Mobility(c, w) >= 2) continue;
        if (listed >= 64 || KingDistance(t, listed) > 2) continue;
        const u8 code = c.Fields[w];
        const int dx = tf - SquareFile(w), dy = tr - SquareRank(w);
        if (code == BKNIGHT) {
            if (AbsInt(dx) * AbsInt(dy) == 2) return 1;
            continue;
        }
        if (code & (2 | 16)) {
            // Only the square straight ahead in Black's direction counts: for a figure on e7 that
            // is e6.
            if (dx == 0 && dy == -1) return 1;
            continue;
        }
        const bool diagonal = AbsInt(dx) == AbsInt(dy) && dx != 0, straight = (dx == 0) != (dy == 0);
        const bool fits = code == BBISHOP ? diagonal : code == BROOK ? straight : (diagonal || straight);
        if (!fits) continue;
        const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
        bool blocked = false;
        // The walk ends before `t`; anything standing earlier on the line had already shut it, so
        // the reply takes nothing away.
        for (int f = SquareFile(w) + sx, r = SquareRank(w) + sy; f != tf || r != tr; f += sx, r += sy)
            if (c.Fields[MakeSquare(f, r)] != EMPTY) blocked = true;
        if (blocked) continue;
        // The figure could have gone past `t`: for a rook on a8 and `t` on c8, d8 is now cut off.
        if (OnBoard(tf + sx, tr + sy) && !IsBlackFigure(c.Fields[MakeSquare(tf + sx, tr + sy)])) return 1;
        const bool rookBit = (code & 8) != 0, bishopBit = (code & 4) != 0;
        // Even with nothing to gain beyond, `t` may have been a stepping stone. Any neighbour in
        // the figure's own directions that is not its present square and holds no black figure
        // makes the block count.
        for (int ox = -1; ox <= 1; ++ox)
            for (int oy = -1; oy <= 1; ++oy) {
                if (ox == 0 && oy == 0) continue;
                const bool orth = ox == 0 || oy == 0;
                if (orth ? !rookBit : !bishopBit) continue;
                const int nf = tf + ox, nr = tr + oy;
                if (!OnBoard(nf, nr)) continue;
                const int n = MakeSquare(nf, nr);
                if (n != w && !IsBlackFigure(c.Fields[n])) return 1;
            }
    }
    return 0;
}
