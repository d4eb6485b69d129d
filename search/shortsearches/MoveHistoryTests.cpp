/*
 * Answers separate questions about moves around a position: whether a known white move still
 * works, whether two rooks exchanged lines, whether Black can reach a square, and which black
 * officer moved lately. The history questions follow Parent links and LastMove, so the chain above
 * the board must be intact. The reach question looks forward instead, recursing two plies at a
 * time and overwriting the ply-stack slots below the board.
 */
#include "search/shortsearches/MoveHistoryTests.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }
bool IsEdgeSquare(int f, int r) { return f == 0 || f == 7 || r == 0 || r == 7; }

// The squares must share a line, or the walk would miss its end and leave the board. Neither end
// is examined: for a1 to d4 only b2 and c3 are.
bool IsLineBetweenEmpty(const TChessboard& b, int from, int to)
{
    const int df = Sign(SquareFile(to) - SquareFile(from)), dr = Sign(SquareRank(to) - SquareRank(from));
    for (int x = SquareFile(from) + df, y = SquareRank(from) + dr; MakeSquare(x, y) != to; x += df, y += dr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

bool ShareLine(int a, int b)
{
    const int df = SquareFile(a) - SquareFile(b), dr = SquareRank(a) - SquareRank(b);
    return a != b && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
}

}  // namespace

// Tests occupancy, open lines and king safety, but not whether the figure moves in that manner;
// the caller must supply a move that fits the figure.
bool CanWhiteMoveBePlayedOn(const TChessboard& b, const TMove& move)
{
    const int s = move.From, t = move.To;
    if (s > 63 || t > 63 || IsWhiteFigure(b.Fields[t]) || !IsWhiteFigure(b.Fields[s])) return false;
    if (ShareLine(s, t) && !IsLineBetweenEmpty(b, s, t)) return false;
    if (b.Fields[s] == WKING) return !b.IsFieldAttackedByBlack(SquareFile(t), SquareRank(t));
    const int sf = SquareFile(s), sr = SquareRank(s), tf = SquareFile(t), tr = SquareRank(t);
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (!ShareLine(s, MakeSquare(kf, kr))) return true;
    // A pinner must stand beyond the figure as seen from the king. From an edge square there is
    // room beyond only along that edge, so a pin needs both on the same edge file or rank.
    if (IsEdgeSquare(sf, sr)) {
        if (!IsEdgeSquare(kf, kr)) return true;
        const bool edgeFile = sf == kf && (sf == 0 || sf == 7);
        const bool edgeRank = sr == kr && (sr == 0 || sr == 7);
        if (!edgeFile && !edgeRank) return true;
    }
    // A zero cross product means the move stays on the line through the king, which a pinned
    // figure may do. With the king on e1, a rook going e4 to e6 gives 0 = 0, while e4 to h4 gives
    // -9 against 0.
    if ((sf - tf) * (sr - kr) == (sr - tr) * (sf - kf)) return true;
    return !b.IsPinnedToWhiteKing(sf, sr);
}

u16 DidWhiteRooksSwapLines(const TChessboard& b)
{
    const TChessboard* parent = b.Parent;
    if (!parent || !parent->Parent || !parent->Parent->Parent) return 0;
    // The moves lie two plies apart, so both are White's when the board stands after a black move.
    const TMove m1 = parent->LastMove, m2 = parent->Parent->Parent->LastMove;
    if (m1.To > 63 || m2.To > 63 || m1.From > 63 || m2.From > 63) return 0;
    if (b.Fields[m1.To] != WROOK || b.Fields[m2.To] != WROOK) return 0;
    const bool swapped = SquareFile(m1.From) != SquareFile(m1.To)
                             ? SquareFile(m2.From) != SquareFile(m2.To) && SquareFile(m1.From) == SquareFile(m2.To) &&
                                   SquareFile(m1.To) == SquareFile(m2.From)
                             : SquareFile(m2.From) == SquareFile(m2.To) && SquareRank(m1.From) == SquareRank(m2.To) &&
                                   SquareRank(m1.To) == SquareRank(m2.From);
    // For a1 to d1 followed by d5 to a5, files a and d are exchanged and the result is 3 * 256 +
    // 32 = 800. The two destinations always differ in a swap, so 0 can only mean no swap.
    return swapped ? (u16)(m2.To * 256 + m1.To) : 0;
}

bool CanBlackReachFieldWithin(TChessboard& b, u8 field, u16 plies)
{
    // Only Black's plies bring a black figure anywhere: an even count ends with a White ply that
    // changes nothing for the question, so it counts as the odd count below it.
    if ((plies & 1) == 0) {
        if (plies == 0) return false;
        --plies;
    }
    // The look-ahead builds its positions in the slots of the next two plies; below them there is
    // no slot left, and only the immediate answer is given.
    if (plies > 1 && b.PliesLeft < 2) plies = 1;
    const int ff = SquareFile(field), fr = SquareRank(field);
    if (plies == 1) {
        if (std::max(std::abs(b.BlackKingFile - ff), std::abs(b.BlackKingRank - fr)) == 1 && !IsFieldAttackedByWhite(b, ff, fr))
            return true;
        // In check, a capture or block by another figure is not examined here; only the king's own
        // step counted.
        if (b.BlackKingChecker >= 0) return false;
        u8 attacker = 0;
        return b.FindBlackAttackerOfFieldExceptKing(ff, fr, &attacker);
    }
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(b, moves);
    for (int i = 0; i < count; ++i) {
        if (moves[i].To != field) continue;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        // Any nonzero result means the move was played, so arriving on the field at once is
        // enough.
        if (child.MakeBlackMove(&m, false) != 0) return true;
    }
    if (count == 0) return false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return true;
        TMove replies[MaxMovesPerPosition];
        const u8 n = GenerateWhiteReplies(child, replies);
        if (n == 0) return true;
        // Black needs one move that works against every legal white reply. If no reply proves
        // legal, this stays true and the move counts as a success.
        bool all = true;
        for (int j = 0; j < n && all; ++j) {
            TChessboard& grandchild = CopyIntoChildSlot(child);
            TMove r = replies[j];
            if (!grandchild.MakeWhiteMove(&r)) continue;
            // When White moves the figure standing on the field, the question follows it to its
            // new square. Two plies are used up, so 3 continues as 1.
            all = CanBlackReachFieldWithin(grandchild, replies[j].From == field ? replies[j].To : field, (u16)(plies - 2));
        }
        if (all) return true;
    }
    return false;
}

u8 FindRecentlyMovedBlackOfficer(const TChessboard& b)
{
    // Boards at or above the root's ply count are excluded, so only moves played within this
    // search are considered.
    if (b.PliesLeft >= b.RootPliesLeft) return NoSquare;
    const TChessboard* look = &b;
    for (int i = 0; i < 9 && look && look->PliesLeft < b.RootPliesLeft; ++i) {
        const u8 x = look->LastMove.To;
        if (x < 64) {
            const u8 c = look->Fields[x];
            // The latest officer move found decides: if that figure no longer stands there on the
            // current board, older moves are not tried. Pawn moves are passed over.
            if (IsBlackFigure(c) && c > BPAWN) return b.Fields[x] == c ? x : NoSquare;
        }
        // Two links up keep to the same side's moves, so the search finds a black figure only when
        // started after a black move.
        look = look->Parent ? look->Parent->Parent : nullptr;
    }
    return NoSquare;
}
