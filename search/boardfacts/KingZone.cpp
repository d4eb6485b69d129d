/*
 * Answers questions about the squares around the two kings and about Black's pawns in the centre
 * and near promotion. The zone counters visit the black king's neighbours, list the attackers of
 * each and merge them through AddUnique, so a figure hitting several of these squares counts once.
 * The rook tests walk along a file or rank towards the king. Two counts also subtract figures
 * noted at the search root, read through the board's ply stack.
 */
#include "search/boardfacts/KingZone.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/BoardQueries.h"

namespace {

// Clockwise from the lower left: lower left, left, upper left, up, upper right, right, lower right, down.
constexpr int NeighbourFile[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr int NeighbourRank[8] = {-1, 0, 1, 1, 1, 0, -1, -1};

// A king in a corner gives three visits, one on an edge five, otherwise eight; his own square is
// left out.
template <typename TVisit>
void ForEachBlackKingZoneField(const TChessboard& b, TVisit visit)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r)) visit(f, r);
        }
}

u8 CountControllers(const TChessboard& b, bool pawns)
{
    TFieldList<23> set;
    // The attacker lists leave the king out, so he is added here. Within distance 2 both kings
    // border a common square, such as d4 for kings on c4 and e4.
    if (KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank) <= 2) set.AddUnique(b.WhiteKingSquare());
    ForEachBlackKingZoneField(b, [&](int f, int r) {
        u8 list[16];
        const u8 n = ListWhiteFiguresAttackingFieldExceptKing(b, f, r, list);
        // The bound keeps the reads inside the 16 entries, and the mask takes the square from an
        // entry's low six bits.
        for (int i = 0; i < n && i < 16; ++i)
            if (pawns || b.Fields[list[i] & 63] != WPAWN) set.AddUnique((u8)(list[i] & 63));
    });
    return set.Count;
}

// Adds to the list without clearing it, so the returned count includes whatever the caller left in
// it.
u8 ListDefenders(const TChessboard& b, TFieldList<23>& out, bool pawns)
{
    ForEachBlackKingZoneField(b, [&](int f, int r) {
        u8 list[16];
        const u8 n = b.ListBlackFiguresAttackingFieldExceptKing(f, r, list);
        for (int i = 0; i < n && i < 16; ++i)
            if (pawns || !IsBlackPawnCode(b.Fields[list[i] & 63])) out.AddUnique((u8)(list[i] & 63));
    });
    return out.Count;
}

// Walks from (f, r) by (df, dr) towards `goal` on the moving coordinate; true when it gets there
// over empty squares (the goal square itself not tested).
bool ReachesLine(const TChessboard& b, int f, int r, int df, int dr, int goal)
{
    for (;;) {
        if ((df ? f : r) == goal) return true;
        f += df, r += dr;
        if (!IsOnBoard(f, r)) return false;
        if ((df ? f : r) == goal) return true;
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    }
}

// The rook must stand on a file or rank next to the king's and see one square past him, so that it
// covers all three squares on that side. With the king on e5 and the rook on d1 the goal is the
// sixth rank: d2 to d5 must be empty, d6 may be occupied. With the king on the last rank the goal
// would be off the board, so his own rank takes its place.
bool RookCutsOff(const TChessboard& b, int rook)
{
    const int rf = SquareFile(rook), rr = SquareRank(rook);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    // Next to the king and uncovered, the rook could simply be taken by him.
    if (KingDistance(rf, rr, kf, kr) == 1 && !IsFieldAttackedByWhite(b, rf, rr)) return false;
    if (AbsInt(rf - kf) == 1) {
        int goal = rr < kr ? kr + 1 : rr > kr ? kr - 1 : kr;
        if (goal < 0 || goal > 7) goal = kr;
        if (rr == kr || ReachesLine(b, rf, rr, 0, Sign(goal - rr), goal)) return true;
    }
    if (AbsInt(rr - kr) == 1) {
        int goal = rf < kf ? kf + 1 : rf > kf ? kf - 1 : kf;
        if (goal < 0 || goal > 7) goal = kf;
        if (rf == kf || ReachesLine(b, rf, rr, Sign(goal - rf), 0, goal)) return true;
    }
    return false;
}

// The black pawn on (f, r) may take on the square diagonally below it towards `df`.
bool PawnCovers(const TChessboard& b, int f, int r, int df)
{
    if (!IsOnBoard(f, r) || !IsBlackPawnCode(b.Fields[MakeSquare(f, r)])) return false;
    if (!b.IsPinnedToBlackKing(f, r)) return true;
    // Pinned: still free along the line of this very capture.
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    // The king must lie on the diagonal opposite to the capture: with the king on b7, a pinned
    // pawn on d5 may take on e4 (df 1), but not on c4.
    return kr != r && AbsInt(kf - f) == AbsInt(kr - r) && Sign(kf - f) == -df * Sign(kr - r);
}

// Counts squares, not pawns: one that two pawns cover adds one.
int CoveredCount(const TChessboard& b, const int (*fields)[2], int n)
{
    int covered = 0;
    for (int i = 0; i < n; ++i) {
        const int f = fields[i][0], r = fields[i][1];
        if (PawnCovers(b, f - 1, r + 1, 1) || PawnCovers(b, f + 1, r + 1, -1)) ++covered;
    }
    return covered;
}

// A square holding a black figure is free too when Black does not cover it, since the king can
// take there.
bool IsWhiteKingNeighbourFree(const TChessboard& b, int f, int r)
{
    return IsOnBoard(f, r) && !IsWhiteFigure(b.Fields[MakeSquare(f, r)]) && !b.IsFieldAttackedByBlack(f, r);
}

} // namespace

template <int N>
u8 CountWhiteFiguresNearBlackKing(const TChessboard& b)
{
    u8 count = 0;
    for (int f = b.BlackKingFile - N; f <= b.BlackKingFile + N; ++f)
        for (int r = b.BlackKingRank - N; r <= b.BlackKingRank + N; ++r)
            if (IsOnBoard(f, r) && IsWhiteFigure(b.Fields[MakeSquare(f, r)]) && b.Fields[MakeSquare(f, r)] != WPAWN) ++count;
    return count;
}
// The template's body is visible only in this file, so a radius used elsewhere needs its
// instantiation here or the program will not link.
template u8 CountWhiteFiguresNearBlackKing<1>(const TChessboard&);
template u8 CountWhiteFiguresNearBlackKing<2>(const TChessboard&);
template u8 CountWhiteFiguresNearBlackKing<3>(const TChessboard&);
template u8 CountWhiteFiguresNearBlackKing<4>(const TChessboard&);

int CountBlackFiguresNearBlackKing(const TChessboard& b)
{
    int count = 0;
    for (int f = b.BlackKingFile - 2; f <= b.BlackKingFile + 2; ++f)
        for (int r = b.BlackKingRank - 2; r <= b.BlackKingRank + 2; ++r)
            if (IsOnBoard(f, r) && IsBlackFigure(b.Fields[MakeSquare(f, r)]) && !IsBlackPawnCode(b.Fields[MakeSquare(f, r)])) ++count;
    // The black king stands at the centre of his own block and was counted, so one comes off.
    return count - 1;
}

u8 CountWhiteFiguresControllingBlackKingZone(const TChessboard& b) { return CountControllers(b, true); }
u8 CountWhiteFiguresExceptPawnsControllingBlackKingZone(const TChessboard& b) { return CountControllers(b, false); }
u8 ListBlackDefendersOfBlackKingZone(const TChessboard& b, TFieldList<23>& list) { return ListDefenders(b, list, true); }
u8 ListBlackDefendersOfBlackKingZoneExceptPawns(const TChessboard& b, TFieldList<23>& list) { return ListDefenders(b, list, false); }

u8 CountBlackFiguresNotListedAtRoot(const TChessboard& b)
{
    // Without a ply stack nothing counts as listed and the full sum is returned.
    const int figures = b.BlackKnights + b.BlackBishops + b.BlackRooks + b.BlackQueens;
    // The figures the blocked-figure analysis flagged at the search root: its fixed count.
    const int listed = b.PlyStack ? b.PlyStack->SearchState.Data.FixedBlackFigureCount : 0;
    // The fixed count grows in each pass that meets a figure, so it may pass the figures on the board; the
    // difference taken as a byte would then wrap to some 250 figures not listed. It stops at 0.
    return (u8)(figures > listed ? figures - listed : 0);
}

u8 CountFreeBlackOfficers(const TChessboard& b)
{
    const int officers = b.BlackKnights + b.BlackBishops + b.BlackRooks + b.BlackQueens;
    const int blocked = b.PlyStack ? b.PlyStack->SearchState.Data.BlockedBlackOfficersAtRoot : 0;
    // Officers taken since the root can leave fewer on the board than were blocked there; taken as a byte the
    // difference would wrap to some 250 free officers. It stops at 0.
    return (u8)(officers > blocked ? officers - blocked : 0);
}

u8 CountBlackPawnsOnSecondRank(const TChessboard& b)
{
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackPawnCode(b.Fields[sq])) continue;
        // Squares are numbered rank by rank from the bottom, so after the first pawn above 15 the
        // others stand higher still. As pawns never stand on the first rank, those counted are on
        // the second.
        if (sq > 15) break;
        ++count;
    }
    return count;
}

bool DoesWhiteRookCutOffBlackKing(const TChessboard& b)
{
    if (b.WhiteRooks == 0) return false;
    if (b.FigureFieldsValid) {
        // At most two recorded squares are read, and negative entries are skipped.
        for (int i = 0; i < b.WhiteRooks && i < 2; ++i)
            if (b.WhiteRookFields[i] >= 0 && RookCutsOff(b, b.WhiteRookFields[i])) return true;
        return false;
    }
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WROOK && RookCutsOff(b, sq)) return true;
    return false;
}

// Gives 2 for a rook beside the king on his rank, 1 when it reaches a square next to his rank or
// file over empty squares, else 0. With the king on e8 and a rook on d2, d3 to d6 must be empty;
// d7 itself is not tested.
int GetRookReachToBlackKingZone(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (AbsInt(f - kf) <= 1) {
        if (r == kr) return 2;
        const int dr = Sign(kr - r);
        // No edge test is needed: the walk heads for the king's rank and ends at the latest one
        // step before it.
        for (int y = r + dr;; y += dr) {
            if (AbsInt(y - kr) <= 1) return 1;
            if (b.Fields[MakeSquare(f, y)] != EMPTY) break;
        }
    }
    if (AbsInt(r - kr) <= 1) {
        if (f == kf) return 2;
        const int df = Sign(kf - f);
        for (int x = f + df;; x += df) {
            if (AbsInt(x - kf) <= 1) return 1;
            if (!IsOnBoard(x, r) || b.Fields[MakeSquare(x, r)] != EMPTY) return 0;
        }
    }
    return 0;
}

bool DoBlackPawnsHoldCentre(const TChessboard& b)
{
    if (b.BlackPawns == 0) return false;
    static const int inner[4][2] = {{3, 4}, {4, 4}, {4, 3}, {3, 3}};
    static const int outer[4][2] = {{2, 3}, {2, 4}, {5, 3}, {5, 4}};
    const int covered = CoveredCount(b, inner, 4);
    // Covered means a black pawn could take there, not that one stands there. All four inner
    // squares suffice; three need two of the outer ones as well, so three and one give 4 and fail.
    if (covered < 3) return false;
    if (covered == 4) return true;
    return covered + CoveredCount(b, outer, 4) >= 5;
}

// Stops at the first free square, which spares the remaining attack tests.
bool WhiteKingHasFreeNeighbourField(const TChessboard& b)
{
    for (int i = 0; i < 8; ++i)
        if (IsWhiteKingNeighbourFree(b, b.WhiteKingFile + NeighbourFile[i], b.WhiteKingRank + NeighbourRank[i])) return true;
    return false;
}

// Uses the same neighbour test as WhiteKingHasFreeNeighbourField, so 0 here matches false there;
// keep the two in step.
u8 CountWhiteKingFreeNeighbourFields(const TChessboard& b)
{
    u8 count = 0;
    for (int i = 0; i < 8; ++i)
        if (IsWhiteKingNeighbourFree(b, b.WhiteKingFile + NeighbourFile[i], b.WhiteKingRank + NeighbourRank[i])) ++count;
    return count;
}
