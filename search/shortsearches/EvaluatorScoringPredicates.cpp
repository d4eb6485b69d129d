/*
 * Answers questions about a position from the placement of its figures, without searching moves:
 * whether a black bishop or rook is shut in, how white figures and black guards lie along a ray,
 * and whether a queen's move starts from a square bearing on the black king. The helpers in the
 * unnamed namespace do the wall tests and line walks for the public functions below them. The
 * boards passed in are not changed; the rook test edits a copy.
 */
#include "search/shortsearches/EvaluatorScoringPredicates.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/shortsearches/AttackerFinders.h"

namespace {

bool IsEdge(int f, int r) { return f == 0 || f == 7 || r == 0 || r == 7; }
bool IsPawn(u8 code) { return code == WPAWN || code == BPAWN; }

// Grades an edge bishop while Black still has a rook or queen: 0 when a diagonal neighbour is not
// a pawn, otherwise 1 or 2. Pawns of both colours count as wall. Grade 2 needs the bishop and
// White's king on the first rank: with the bishop on f1, pawns on e2 and g2 and the king on c1,
// the scan runs over g2 and h2, and a black pawn there gives 2.
u8 ClassifyBishop(const TChessboard& b, int f, int r)
{
    if (b.BlackRooks + b.BlackQueens == 0 || !IsEdge(f, r)) return 0;
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            if (IsOnBoard(f + df, r + dr) && !IsPawn(b.Fields[MakeSquare(f + df, r + dr)])) return 0;
    if (r != 0 || b.WhiteKingRank != 0) return 1;
    for (int df : {-1, 1})
        if (IsOnBoard(f + df, 1) && !IsPawn(b.Fields[MakeSquare(f + df, 1)])) return 1;
    // The wall on the second rank: a black pawn on the side away from White's king can be won.
    const int dir = Sign(f - b.WhiteKingFile);
    if (dir == 0) return 1;
    for (int x = f + dir; x >= 0 && x < 8; x += dir)
        if (b.Fields[MakeSquare(x, 1)] == BPAWN) return 2;
    return 1;
}

// A pawn is a wall only while it can neither step forward nor capture a white figure diagonally.
// Rank 0 is ruled out first because the square in front is sq - 8. A bishop needs black pawns on
// all its diagonal neighbours, and other figures are no wall.
bool IsRookWallFigure(const TChessboard& b, int sq)
{
    const u8 code = b.Fields[sq];
    const int f = SquareFile(sq), r = SquareRank(sq);
    if (code == BPAWN) {
        if (r == 0 || b.Fields[sq - 8] == EMPTY) return false;
        for (int df : {-1, 1})
            if (IsOnBoard(f + df, r - 1) && IsWhiteFigure(b.Fields[MakeSquare(f + df, r - 1)])) return false;
        return true;
    }
    if (code != BBISHOP) return false;
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            if (IsOnBoard(f + df, r + dr) && b.Fields[MakeSquare(f + df, r + dr)] != BPAWN) return false;
    return true;
}

u8 ClassifyRook(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    // The rook is lifted off the copy so that its own guard of a neighbour does not count. Since
    // Fields is edited directly, the tracked figure squares are marked invalid too. A rook on a8
    // then needs a7 and b8 to be walls that another black figure guards.
    TChessboard lifted = b;
    lifted.Fields[field] = EMPTY;
    lifted.FigureFieldsValid = 0;
    static constexpr int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
        const int x = f + s[0], y = r + s[1];
        if (!IsOnBoard(x, y)) continue;
        const int sq = MakeSquare(x, y);
        if (!IsBlackFigure(b.Fields[sq]) || !IsRookWallFigure(b, sq)) return 0;
        if (!lifted.IsFieldAttackedByBlack(x, y)) return 0;
    }
    return 1;
}

bool IsFieldSafeForQueen(const TChessboard& b, int sq)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    u8 attacker = 0;
    if (b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return false;
    // The search above leaves out the king, so his attack is judged here: he makes a neighbouring
    // square unsafe only if White does not guard it.
    return KingDistance(sq, b.BlackKingSquare()) != 1 || IsFieldAttackedByWhite(b, f, r);
}

// One walk from `origin` in (df, dr) toward the black king's line: true when it meets a square next
// to the king, or the line one beyond the king (the king's own when none lies beyond).
bool WalkReachesKing(const TChessboard& b, int origin, int df, int dr)
{
    const int king = b.BlackKingSquare(), kf = SquareFile(king), kr = SquareRank(king);
    int targetFile = -1, targetRank = -1;
    if (df != 0) targetFile = IsOnBoard(kf + df, 0) ? kf + df : kf;
    if (dr != 0) targetRank = IsOnBoard(0, kr + dr) ? kr + dr : kr;
    for (int x = SquareFile(origin) + df, y = SquareRank(origin) + dr; IsOnBoard(x, y); x += df, y += dr) {
        const int sq = MakeSquare(x, y);
        // This test comes before the one for an empty square, so the square that ends the walk may
        // be occupied. From d1 toward a king on e5, d2 and d3 must be empty, but d4 may hold a
        // figure.
        if (KingDistance(sq, king) == 1 || x == targetFile || y == targetRank) return true;
        if (b.Fields[sq] != EMPTY) return false;
    }
    return false;
}

// The walks along the queen's file (when it runs beside the king's file) and rank (beside its rank).
bool AnyWalkReachesKing(const TChessboard& b, int origin)
{
    const int f = SquareFile(origin), r = SquareRank(origin);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    // A queen directly beside the king on his rank or file passes neither line's conditions, so
    // the result is false.
    if (AbsInt(f - kf) == 1 && r != kr && WalkReachesKing(b, origin, 0, Sign(kr - r))) return true;
    return AbsInt(r - kr) == 1 && f != kf && WalkReachesKing(b, origin, Sign(kf - f), 0);
}

} // namespace

u8 ClassifyTrappedBlackFigure(const TChessboard& board, int field)
{
    field &= 63;
    const u8 code = board.Fields[field];
    if (code == BBISHOP) return ClassifyBishop(board, SquareFile(field), SquareRank(field));
    if (code == BROOK) return ClassifyRook(board, field);
    return 0;
}

bool IsFileAboveAttackedByBlack(const TChessboard& board, int file, int rank)
{
    // The last rank is left out, and figures standing on the file do not end the scan. From rank 4
    // it asks about ranks 5 and 6; from rank 6 it asks nothing and returns false.
    for (int r = rank + 1; r <= 6; ++r)
        if (board.IsFieldAttackedByBlack(file, r)) return true;
    return false;
}

bool HasWhiteBatteryOnBlackKingRay(const TChessboard& board, int df, int dr)
{
    if (df == 0 && dr == 0) return false;
    const u8 power = df != 0 && dr != 0 ? 4 : 8;
    int count = 0;
    // The walk runs to the board's edge past whatever stands in between, so two matching figures
    // count even when other men separate them or shield the king.
    for (int x = board.BlackKingFile + df, y = board.BlackKingRank + dr; IsOnBoard(x, y); x += df, y += dr) {
        const u8 code = board.Fields[MakeSquare(x, y)];
        if (IsWhiteFigure(code) && code != WKING && code != WPAWN && (code & power) != 0) ++count;
    }
    return count >= 2;
}

u8 CountGuardFreeSquaresOnRay(const TChessboard& board, int file, int rank, int df, int dr)
{
    // A zero step would never leave the start square, so the walk would never end: no ray, no square.
    if (df == 0 && dr == 0) return 0;
    u8 count = 0;
    for (int x = file + df, y = rank + dr; IsOnBoard(x, y); x += df, y += dr) {
        u8 list[40];
        const u8 n = ListBlackFiguresAttackingFieldExceptKingMarkPinned(board, (u8)x, (u8)y, list);
        bool free = true;
        for (int i = 0; i < n && free; ++i) {
            const int sq = list[i] & 63;
            u8 guard = 0;
            // An attacked square still counts as free if its attackers are all pawns that no black
            // figure but the king guards. One other attacker, or one guarded pawn, rules it out.
            free = board.Fields[sq] == BPAWN && !FindBlackAttackerOfFieldExceptKingMarkPinned(board, SquareFile(sq), SquareRank(sq), &guard);
        }
        if (free) ++count;
    }
    return count;
}

// The start square must pass the line and safety tests on the board before the move. The target
// square, tested on the board after it, can only turn the answer to false.
bool IsQueenApproachToBlackKing(const TChessboard& node, const TChessboard& child, int from, int to)
{
    const int king = node.BlackKingSquare();
    if (KingDistance(from, king) == 1 && !IsFieldAttackedByWhite(node, SquareFile(from), SquareRank(from))) return false;
    if (!AnyWalkReachesKing(node, from) || !IsFieldSafeForQueen(node, from)) return false;
    const int childKing = child.BlackKingSquare();
    const bool openNeighbour = KingDistance(to, childKing) == 1 && !IsFieldAttackedByWhite(child, SquareFile(to), SquareRank(to));
    if (FindBlackFigurePinnedByWhiteSlider(child, to) != 0 && !openNeighbour && AnyWalkReachesKing(child, to) && IsFieldSafeForQueen(child, to))
        return false;
    const int tf = SquareFile(to), tr = SquareRank(to);
    // The move is also refused when White can safely go to the target square after it but could
    // not before.
    return !(CanWhiteSafelyMoveToField(child, tf, tr) && !CanWhiteSafelyMoveToField(node, tf, tr));
}
