/*
 * Decides whether black figures have a way out and whether white officers are stuck, by walking
 * the board from the figure's field and asking the guard test of the trap analysis about the
 * fields it meets. The "Near" tests look only at neighbouring fields: a figure walled in there is
 * trapped at once, otherwise the full line walk decides, if the caller asked for it. The walks
 * append the white units that hold fields to the caller's guard list as they go. The four counts
 * answer from the ply stack's search state at the root and re-run the full tests below it.
 */
#include "search/boardtests/TrappedFigures.h"

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/PlyStack.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/BlockedWhiteFigures.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardtests/TrapAnalysis.h"

namespace {

// --- escape services ---

bool IsFreeNeighbour(const TChessboard& b, int x, int y, bool kingBlocks)
{
    if (!IsOnBoard(x, y)) return false;
    const u8 code = b.Fields[MakeSquare(x, y)];
    // A white unit does not close the field, since it can be taken. The black king closes it only
    // with `kingBlocks`, as he may step aside.
    return !IsBlackFigure(code) || (code == BKING && !kingBlocks);
}

// One jump field without a black figure is enough to fail. A knight on a1 has only b3 and c2 to
// fill, so two black figures close it in.
bool AreAllKnightSquaresHeldByBlack(const TChessboard& b, int sq, bool kingCounts)
{
    for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
        const u8 code = b.Fields[sq + KnightJumps.Offsets[sq][i]];
        if (!IsBlackFigure(code) || (code == BKING && !kingCounts)) return false;
    }
    return true;
}

// Value of the cheapest black attacker of the square without pin or battery mark; 99 none.
int CheapestPlainBlackAttacker(const TChessboard& b, int sq)
{
    u8 list[16];
    const u8 n = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, SquareFile(sq), SquareRank(sq), list);
    const u8 cheapest = GetCheapestAttacker(b, n, list);
    // 99 lies above the limit of 9 that the queen walk compares with, so a field without a plain
    // attacker never passes as one a cheaper unit can take on.
    return cheapest == 255 ? 99 : FigureValueByType[FigureType(b.Fields[cheapest])];
}

// Queen test step e: with White to move, the queen beside the black king and White not in check, a
// square on which White would mate at once (its king not exposed) does not count.
bool LetsWhiteMate(const TChessboard& b, int q, int t)
{
    // A board without a ply stack is tried too: the mate-in-one test then builds its children on a board of
    // its own.
    if (!b.IsWhiteToMove() || KingDistance(q, b.BlackKingSquare()) != 1 || b.WhiteKingChecker >= 0) return false;
    // The queen's step is written into a copy, so the caller's board keeps its fields.
    TChessboard trial = b;
    trial.Fields[q] = EMPTY;
    trial.Fields[t] = BQUEEN;
    // If Black bears on the white king after the step, White has no free hand to mate, and the
    // field goes on counting for the queen.
    if (trial.IsFieldAttackedByBlackExceptKing(trial.WhiteKingFile, trial.WhiteKingRank)) return false;
    return trial.HasWhiteMateInOne();
}

// Re-tests the listed figures of one kind where they stand now; `cached` is the count stored in
// the search state.
u8 Dispatch(const TChessboard& b, u8 code, u8 cached)
{
    if (!b.PlyStack) return cached;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    // The stored count is the answer on the root board itself. A stored zero also stays zero
    // further down, which spares the line walks for kinds that had nothing trapped.
    if (b.PliesLeft == b.RootPliesLeft || cached == 0) return cached;
    const TChessboard* root = d.RootBoard;
    u8 count = 0;
    for (int i = 0; i < d.UnblockCount && i < 23; ++i) {
        const int field = d.UnblockCurrentFields[i];
        if (field > 63 || !root || root->Fields[field] != code) continue;
        const u8 now = b.TraceFigureFromRoot(field);
        if (now > 63) continue;
        // The tests append to these lists, so each figure starts with empty ones; only the yes or
        // no is used here.
        TFieldList<23> visited, guards;
        u8 counter = 0;
        const int f = SquareFile(now), r = SquareRank(now);
        bool trapped = false;
        switch (code) {
        case BQUEEN: trapped = IsBlackQueenTrapped(b, f, r, visited, guards); break;
        case BROOK: trapped = IsBlackRookTrapped(b, f, r, counter, guards); break;
        case BBISHOP: trapped = IsBlackBishopTrapped(b, f, r, counter, guards, true); break;
        default: trapped = AreAllKnightSquaresHeldByBlack(b, now, true); break;
        }
        count += trapped;
    }
    return count;
}

// The black pawn on `pawn` may take on `target` by the quick pin test.
bool BlackPawnMayTake(const TChessboard& b, int pawn, int target) { return PassesFreeMoveTest<false>(b, pawn, target); }

// True when the jump to `t` gives the white knight a real move. The cases go by what stands on
// `t`: a black officer frees at once, guarded or not, while an empty field, the black king or a
// black pawn depends on who bears on the field.
bool KnightTargetFrees(const TChessboard& b, int t)
{
    const u8 code = b.Fields[t];
    const int x = SquareFile(t), y = SquareRank(t);
    if (IsBlackFigure(code) && code != BKING && code != BPAWN) return true;
    if (code == EMPTY || code == BKING || code == BPAWN) {
        if (!b.IsFieldAttackedByBlack(x, y)) return true;
        // A black pawn that takes on `t` stands one rank higher and cannot be on the eighth, so
        // fields from the seventh rank up need no look.
        if (b.BlackPawns > 0 && y < 6)
            for (int s : {-1, 1}) {
                const int px = x + s;
                if (IsOnBoard(px, y + 1) && b.Fields[MakeSquare(px, y + 1)] == BPAWN && BlackPawnMayTake(b, MakeSquare(px, y + 1), t))
                    return false;   // a pawn takes there: a bad target
            }
        u8 list[16];
        // The jumping knight can itself be one of these attackers, so a second one is asked for to
        // back it up.
        return ListWhiteFiguresAttackingFieldLegal(b, x, y, list) > 1;
    }
    if (code == WKING) return WhiteKingHasFreeNeighbourField(b);
    if (code == WPAWN) {
        // An own pawn on the target frees the knight if it can leave. Only a pawn of either colour
        // directly ahead stops it: for a pawn on e4 facing one on e5, a black figure on d5 or f5
        // that it may take is then the last way to clear e4.
        if (y >= 7 || FigureType(b.Fields[t + 8]) != FT_PAWN) return true;
        for (int s : {-1, 1}) {
            const int px = x + s;
            if (IsOnBoard(px, y + 1) && IsBlackFigure(b.Fields[MakeSquare(px, y + 1)]) && PassesFreeMoveTest<true>(b, t, MakeSquare(px, y + 1)))
                return true;
        }
        return false;
    }
    // Another white figure on the target frees the knight unless that figure is stuck: no free neighbour in
    // its sliding directions. A knight (or any figure that does not slide) on the target is stuck, whatever
    // its jumps: the immobility test asks the stuck test here, not the single-step blocked test of step 1,
    // which also reads a knight's jumps and applies the edge rule to diagonal steps only.
    return !IsWhiteFigureStuck(b, t);
}

} // namespace

// Without a ply stack there is no stored count and the result is 0; the same holds for the three
// counts below.
u8 CountTrappedBlackQueens(const TChessboard& b)
{
    return Dispatch(b, BQUEEN, b.PlyStack ? b.PlyStack->SearchState.Data.TrappedQueenCount : 0);
}
u8 CountTrappedBlackRooks(const TChessboard& b)
{
    return Dispatch(b, BROOK, b.PlyStack ? b.PlyStack->SearchState.Data.TrappedRookCount : 0);
}
u8 CountTrappedBlackBishops(const TChessboard& b)
{
    return Dispatch(b, BBISHOP, b.PlyStack ? b.PlyStack->SearchState.Data.TrappedBishopCount : 0);
}
u8 CountTrappedBlackKnights(const TChessboard& b)
{
    return Dispatch(b, BKNIGHT, b.PlyStack ? b.PlyStack->SearchState.Data.TrappedKnightCount : 0);
}

// Picks the test by what stands on the field; an empty field, a pawn, a king or a white figure is
// never trapped. With `recurse` false a single free neighbour already means not trapped.
bool IsBlackFigureTrapped(const TChessboard& b, int field, bool kingBlocks, bool recurse)
{
    if (field < 0 || field > 63) return false;
    TFieldList<23> visited, guards;
    u8 counter = 0;
    const int f = SquareFile(field), r = SquareRank(field);
    switch (b.Fields[field]) {
    case BBISHOP: return IsBlackBishopTrappedNear(b, f, r, counter, guards, kingBlocks, false, recurse, true);
    case BROOK: return IsBlackRookTrappedNear(b, f, r, counter, guards, kingBlocks, recurse);
    case BQUEEN: return IsBlackQueenTrappedNear(b, f, r, visited, guards, kingBlocks, recurse);
    // Knights have no line walk, so `recurse` plays no part for them.
    case BKNIGHT: return AreAllKnightSquaresHeldByBlack(b, field, kingBlocks);
    default: return false;
    }
}

bool IsBlackQueenTrappedNear(const TChessboard& b, int f, int r, TFieldList<23>& visited, TFieldList<23>& guards, bool kingBlocks,
                             bool recurse)
{
    visited.AddUnique((u8)MakeSquare(f, r));
    // The index runs over the 3 by 3 block around the queen, with 4 as her own field. For 5 the
    // step is 5 % 3 - 1 = 1 file and 5 / 3 - 1 = 0 ranks, one field to the right.
    for (int d = 0; d < 9; ++d)
        if (d != 4 && IsFreeNeighbour(b, f + d % 3 - 1, r + d / 3 - 1, kingBlocks))
            return recurse && IsBlackQueenTrapped(b, f, r, visited, guards);
    return true;
}

bool IsBlackRookTrappedNear(const TChessboard& b, int f, int r, u8& counter, TFieldList<23>& guards, bool kingBlocks, bool recurse)
{
    static const int steps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    // The first free neighbour settles the matter; the full walk looks at all four lines itself,
    // so the other steps need no look here.
    for (const auto& s : steps)
        if (IsFreeNeighbour(b, f + s[0], r + s[1], kingBlocks)) return recurse && IsBlackRookTrapped(b, f, r, counter, guards);
    return true;
}

// Differs from the queen and rook forms in one rule: a well-held white pawn on a neighbouring
// field closes it like a black figure, unless `whitePawnRuleOff` is set.
bool IsBlackBishopTrappedNear(const TChessboard& b, int f, int r, u8& counter, TFieldList<23>& guards, bool kingBlocks,
                              bool whitePawnRuleOff, bool recurse, bool anyWhite)
{
    counter = 1;
    for (int d = 0; d < 4; ++d) {
        const int x = f + (d & 1 ? 1 : -1), y = r + (d & 2 ? 1 : -1);
        if (!IsFreeNeighbour(b, x, y, kingBlocks)) continue;
        const int sq = MakeSquare(x, y);
        if (!whitePawnRuleOff && b.Fields[sq] == WPAWN) {
            u8 black[16], white[16];
            // The pawn closes the field only if fewer than three black figures bear on it, no
            // black pawn can take it from above, and it is held: by a white pawn below, by two or
            // more defenders, or by a single defender Black does not attack.
            const bool fewAttackers = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, x, y, black) < 3;
            bool pawnAbove = false;
            if (y < 6)
                for (int s : {-1, 1}) pawnAbove |= IsOnBoard(x + s, y + 1) && b.Fields[MakeSquare(x + s, y + 1)] == BPAWN;
            bool held = false;
            if (y > 1)
                for (int s : {-1, 1}) held |= IsOnBoard(x + s, y - 1) && b.Fields[MakeSquare(x + s, y - 1)] == WPAWN;
            const u8 defenders = b.ListWhiteFiguresAttackingField(x, y, white);
            held |= defenders >= 2;
            // The mask strips the pin and battery marks from the entry to leave the bare square.
            if (defenders == 1) held |= !b.IsFieldAttackedByBlack(SquareFile(white[0] & 63), SquareRank(white[0] & 63));
            if (fewAttackers && !pawnAbove && held) continue;   // blocked
        }
        return recurse && IsBlackBishopTrapped(b, f, r, counter, guards, anyWhite);
    }
    return true;
}

// Walks the eight lines and returns false at the first way out. The guard list is not cleared
// then, so it may hold units from lines already walked.
bool IsBlackQueenTrapped(const TChessboard& b, int f, int r, TFieldList<23>& visited, TFieldList<23>& guards)
{
    const int q = MakeSquare(f, r);
    visited.AddUnique((u8)q);
    for (int d = 0; d < 9; ++d) {
        const int sx = d % 3 - 1, sy = d / 3 - 1;
        if (d == 4) continue;
        bool first = true;
        for (int x = f + sx, y = r + sy; IsOnBoard(x, y); x += sx, y += sy, first = false) {
            const int t = MakeSquare(x, y);
            const u8 code = b.Fields[t];
            // A step that fails the quick pin test ends the whole line, not just this field.
            if (!PassesFreeMoveTest<false>(b, q, t)) break;
            if (IsWhiteLineSlider(code)) return false;
            // A white unit that a cheaper black figure also bears on counts as a way out, even if
            // White guards it.
            if (IsWhiteFigure(code) && CheapestPlainBlackAttacker(b, t) < 9) return false;
            if (IsBlackFigure(code)) break;
            u8 single = 0;
            // A guarded empty field is passed over and the line goes on; a guarded white unit ends
            // it.
            if (!CollectWhiteGuardOfField(b, x, y, f, r, single, guards)) {
                if (code != EMPTY) break;
                continue;
            }
            if (code == EMPTY && LetsWhiteMate(b, q, t)) continue;
            visited.AddUnique((u8)t);
            // A usable field beyond the first step is a way out by itself. With the queen on d4,
            // e4 guarded and f4 not, the walk skips e4, `first` turns false, and f4 frees her.
            if (!first) return false;
            // A usable field right beside her counts only if she can get further from there;
            // otherwise the line goes on.
            if (CanTrappedFigureEscapeAlongLines(b, x, y, f, r, false, guards) || CountDiagonalEscapeFields(b, x, y, f, r, false, guards))
                return false;
            if (code != EMPTY) break;
        }
    }
    return true;
}

bool IsBlackRookTrapped(const TChessboard& b, int f, int r, u8& counter, TFieldList<23>& guards)
{
    // Starts at 1 and grows by one for each usable field met, so after an early false it holds a
    // partial count.
    counter = 1;
    // This settles the distant fields and the captures on the rook's own lines. A usable field met
    // in the walk below is therefore an empty one beside the rook, which needs a second look from
    // there.
    if (CanTrappedFigureEscapeAlongLines(b, f, r, f, r, true, guards)) return false;
    const int rook = MakeSquare(f, r);
    static const int steps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (const auto& s : steps)
        for (int x = f + s[0], y = r + s[1]; IsOnBoard(x, y); x += s[0], y += s[1]) {
            const int t = MakeSquare(x, y);
            const u8 code = b.Fields[t];
            if (!PassesFreeMoveTest<false>(b, rook, t)) break;
            if (IsWhiteFigure(code) && code >= 0x44) return false;
            if (IsBlackFigure(code)) break;
            u8 single = 0;
            if (CollectWhiteGuardOfField(b, x, y, f, r, single, guards)) {
                ++counter;
                // Both sideways directions, then onward and back. For the step up these are right,
                // left, up and down; the look back stops at once, as the rook still stands on its
                // field.
                const int looks[4][2] = {{s[1], s[0]}, {-s[1], -s[0]}, {s[0], s[1]}, {-s[0], -s[1]}};
                for (const auto& l : looks)
                    for (int lx = x + l[0], ly = y + l[1]; IsOnBoard(lx, ly); lx += l[0], ly += l[1]) {
                        const u8 c = b.Fields[MakeSquare(lx, ly)];
                        // An empty field still touching the rook's starting field is no way out,
                        // but the look goes on past it.
                        if (c == EMPTY && KingDistance(lx, ly, f, r) <= 1) continue;
                        if (IsBlackFigure(c)) break;
                        if (IsWhiteLineSlider(c)) return false;
                        // Asked before a white unit ends the look, as the straight escape test asks it: the rook
                        // can take an unguarded white minor or pawn there as well as step onto an empty field, so
                        // a field the guard test finds safe is a way out with such a unit on it too.
                        if (CollectWhiteGuardOfField(b, lx, ly, f, r, single, guards)) return false;
                        if (c != EMPTY) break;
                    }
            }
            if (code != EMPTY) break;
        }
    return true;
}

bool IsBlackBishopTrapped(const TChessboard& b, int f, int r, u8& counter, TFieldList<23>& guards, bool anyWhite)
{
    counter = 1;
    // Looks along the bishop's own diagonals first; the walk below adds the second look from a
    // usable neighbouring field.
    if (CountDiagonalEscapeFields(b, f, r, f, r, anyWhite, guards)) return false;
    const int bishop = MakeSquare(f, r);
    for (int d = 0; d < 4; ++d) {
        const int sx = d & 1 ? 1 : -1, sy = d & 2 ? 1 : -1;
        for (int x = f + sx, y = r + sy; IsOnBoard(x, y); x += sx, y += sy) {
            const int t = MakeSquare(x, y);
            const u8 code = b.Fields[t];
            if (!PassesFreeMoveTest<false>(b, bishop, t)) break;
            if (IsWhiteFigure(code) && code >= 0x44) return false;
            if (IsBlackFigure(code)) break;
            u8 single = 0;
            if (CollectWhiteGuardOfField(b, x, y, f, r, single, guards)) {
                ++counter;
                if (KingDistance(x, y, f, r) > 1 || CountDiagonalEscapeFields(b, x, y, f, r, anyWhite, guards)) return false;
            }
            if (code != EMPTY) break;
        }
    }
    return true;
}

// Tells whether there is a way out rather than how many. (f, r) is where the look starts, (ff, fr)
// where the figure really stands, so the same look serves a field it would step to.
bool CountDiagonalEscapeFields(const TChessboard& b, int f, int r, int ff, int fr, bool anyWhite, TFieldList<23>& guards)
{
    int counted = 0;
    for (int d = 0; d < 4; ++d) {
        const int sx = d & 1 ? 1 : -1, sy = d & 2 ? 1 : -1;
        for (int x = f + sx, y = r + sy; IsOnBoard(x, y); x += sx, y += sy) {
            const u8 code = b.Fields[MakeSquare(x, y)];
            if (IsBlackFigure(code)) break;
            if (code == EMPTY && KingDistance(x, y, ff, fr) <= 1) continue;
            if (IsWhiteFigure(code) && (anyWhite ? code >= 0x44 : IsWhiteLineSlider(code))) return true;
            u8 single = 0;
            if (CollectWhiteGuardOfField(b, x, y, ff, fr, single, guards)) return true;
            // Fields held by exactly one white figure, not a pawn, are added up over all four
            // diagonals.
            if (single) ++counted;
            if (code != EMPTY) break;
        }
    }
    // Three singly held fields together pass as a way out; two do not.
    return counted >= 3;
}

bool IsWhiteFigureImmobile(const TChessboard& b, int field)
{
    if (field < 0 || field > 63) return false;
    // The blocked test comes first for whatever stands on the field: a king or a pawn has no figure's steps
    // and is immobile by it; the counting below passes White's officers only.
    if (IsWhiteFigureBlockedByOwnFigures(b, field)) return true;
    // For a bishop, rook or queen the blocked test was the whole answer; only a knight has its
    // jumps tried one by one.
    if (b.Fields[field] != WKNIGHT) return false;
    for (int i = 0; i < KnightJumps.Count[field]; ++i)
        if (KnightTargetFrees(b, field + KnightJumps.Offsets[field][i])) return false;
    return true;
}

// The lower bound on the code keeps king and pawns out, which the immobility test would otherwise
// report as immobile.
u8 CountImmobileWhiteFigures(const TChessboard& b)
{
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteFigure(b.Fields[sq]) && b.Fields[sq] >= 0x44 && IsWhiteFigureImmobile(b, sq)) ++count;
    return count;
}
