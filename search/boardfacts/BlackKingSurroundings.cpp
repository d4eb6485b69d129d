/*
 * Judges how tightly the black king is hemmed in and whether Black has a piece to lose, from a
 * board that is only read. The king tests take BlackKingFile and BlackKingRank as the centre of a
 * 3 x 3 or 5 x 5 box and compare counts of men with limits that depend on corner, edge or inside.
 * The box-side test builds on the fixed-figure test, which also reads the search state on the ply
 * stack, so those two need a board with a ply stack.
 */
#include "search/boardfacts/BlackKingSurroundings.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/Attackers.h"

namespace {

bool IsBlackOfficer(u8 code) { return code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT; }

bool IsKingOnEdge(const TChessboard& b)
{
    return b.BlackKingFile == 0 || b.BlackKingFile == 7 || b.BlackKingRank == 0 || b.BlackKingRank == 7;
}

// The king's own square is left out and squares off the board are skipped, so the highest result
// is 3 in a corner, 5 on an edge and 8 inside.
int CountOwnNeighbours(const TChessboard& b)
{
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r) && IsBlackFigure(b.Fields[MakeSquare(f, r)])) ++n;
        }
    return n;
}

bool IsCorner(const TChessboard& b) { return (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7); }

} // namespace

bool IsAnyBlackFigureCapturable(const TChessboard& b, bool byExchange)
{
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackOfficer(b.Fields[sq])) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (byExchange) {
            u8 defenders[17], attackers[17];
            const u8 d = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, f, r, defenders);
            // Pinned defenders are listed with a mark that lifts the value to 64 or more, so the
            // range test must come before the value is used as a square.
            if (d >= 2 || (d == 1 && defenders[0] < 64 && b.Fields[defenders[0]] != BKING)) continue;
            // A lone defender that is the king or pinned does not hold the figure against one white attacker:
            // a pinned defender cannot take back, and the king takes back only the capturer, so the figure is
            // lost either way (a rook defended by its king alone falls to a single attacker). Counting
            // attackers against defenders (more attackers than d) would call such a figure safe.
            if (b.ListWhiteFiguresAttackingField(f, r, attackers) > 0) return true;
        } else if (KingDistance(sq, b.WhiteKingSquare()) == 1) {
            u8 attacker = 0;
            // The white king can take only what Black does not defend; a defended figure needs a
            // second white attacker.
            if (!b.IsFieldAttackedByBlack(f, r) || FindWhiteAttackerOfFieldExceptKingMarkPinned(b, f, r, &attacker)) return true;
        } else if (IsFieldAttackedByWhite(b, f, r)) {
            return true;
        }
    }
    return false;
}

// Follows a pawn down its file until a man settles the question. A listed man or the king gives
// true; an empty square, a white man or an unlisted officer gives false. Black pawns on squares 35
// and 27 above a listed man on 19 are fixed if neither can capture.
bool IsBlackFigureFixed(const TChessboard& b, int f)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int listed = std::min<int>(s.FixedBlackFigureCount, sizeof s.FixedBlackFigureFields);
    for (int guard = 0; guard < 8; ++guard) {
        if (f < 0 || f > 63 || !IsBlackFigure(b.Fields[f])) return false;
        for (int i = 0; i < listed; ++i)
            if (s.FixedBlackFigureFields[i] == f) return true;
        if (b.Fields[f] != BPAWN) return b.Fields[f] == BKING;
        const int file = SquareFile(f);
        if (f < 8) return false;
        // A pawn that can capture diagonally is not held by the man in front of it.
        if ((file > 0 && IsWhiteFigure(b.Fields[f - 9])) || (file < 7 && IsWhiteFigure(b.Fields[f - 7]))) return false;
        f -= 8;
    }
    return false;
}

bool HasBlackKingBoxSideMatchingFreeCount(const TChessboard& b)
{
    // Inside the edge all eight neighbours exist, so the square arithmetic below needs no board
    // test.
    if (IsKingOnEdge(b)) return false;
    bool fixed[3][3] = {};
    int k = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            fixed[df + 1][dr + 1] = IsBlackFigureFixed(b, MakeSquare(b.BlackKingFile + df, b.BlackKingRank + dr));
            k += fixed[df + 1][dr + 1];
        }
    if (k < 5) return false;
    // With k = 5 a side must be fully fixed (3); with k = 6 it must hold exactly 2. With 7 or 8 no
    // side can match, as each then holds at least 2 against m = 1 or 0.
    const int m = 8 - k;
    auto side = [&](bool file, int offset) {
        int n = 0;
        for (int o = -1; o <= 1; ++o) n += file ? fixed[offset + 1][o + 1] : fixed[o + 1][offset + 1];
        return n;
    };
    return side(true, -1) == m || side(true, 1) == m || side(false, 1) == m || side(false, -1) == m;
}

bool IsBlackKingInCornerWithFreeInnerField(const TChessboard& b)
{
    if (!IsKingOnEdge(b)) return false;
    if (std::max(EdgeDistance[b.BlackKingFile], EdgeDistance[b.BlackKingRank]) > 2) return false;
    // A king on file 6, rank 0 gives the square on file 6, rank 1.
    const int f = b.BlackKingFile < 4 ? 1 : 6, r = b.BlackKingRank < 4 ? 1 : 6;
    if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return !IsFieldAttackedByWhite(b, f, r);
}

bool IsBlackKingWalledInByOwnFigures(const TChessboard& b, u8)
{
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + b.BlackPawns < 9) return false;
    int occupied = 0, innerOccupied = 0, black = 0, safeInner = 0, outer = 0;
    bool west = false, east = false, north = false, south = false;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((!df && !dr) || !IsOnBoard(f, r)) continue;
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (code == EMPTY) continue;
            const bool inner = df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
            ++occupied;
            if (inner) ++innerOccupied;
            if (!IsBlackFigure(code)) continue;
            ++black;
            if (inner) {
                u8 list[17];
                const int attackers = b.ListWhiteFiguresAttackingField(f, r, list);
                const int defenders = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, f, r, list);
                // An inner man that White attacks at least twice and Black defends fewer times is
                // no wall: it counts in black and occupied, but marks no side.
                if (attackers >= 2 && defenders < attackers) continue;
                ++safeInner;
            } else {
                ++outer;
            }
            // A man on a diagonal marks two sides at once, so two men can cover three sides.
            west |= df < 0;
            east |= df > 0;
            north |= dr > 0;
            south |= dr < 0;
        }
    if (safeInner >= 2 && outer >= 2 && west + east + north + south >= 3) return true;
    // The fallback counts men of both colours and ignores attacks and sides.
    if (occupied < 7 || black < 3) return false;
    return innerOccupied >= 2;
}

bool HasBlackKingFewOwnNeighbours(const TChessboard& b)
{
    const int n = CountOwnNeighbours(b);
    // The corner goes first because it also passes the edge test.
    if (IsCorner(b)) return n == 0;
    return IsKingOnEdge(b) ? n < 2 : n < 4;
}

bool IsBlackKingSurroundedByOwnFigures(const TChessboard& b)
{
    const int n = CountOwnNeighbours(b);
    if (IsCorner(b)) return n == 3;
    return IsKingOnEdge(b) ? n == 5 : n == 8;
}
