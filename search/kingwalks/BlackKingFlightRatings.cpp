#include "search/kingwalks/BlackKingFlightRatings.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/kingwalks/WhiteMajorFileControl.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LiftedBoards.h"
#include "search/kingwalks/BlackKingFences.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/boardmeasures/SectionSupport.h"

namespace {

bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }
bool IsEdge(int sq) { return SquareFile(sq) == 0 || SquareFile(sq) == 7 || SquareRank(sq) == 0 || SquareRank(sq) == 7; }
bool IsCorner(int sq) { return (SquareFile(sq) == 0 || SquareFile(sq) == 7) && (SquareRank(sq) == 0 || SquareRank(sq) == 7); }

struct TFlights {
    u8 Squares[8];
    int Count = 0;
    int Rating = 0;  // the count, edge squares halved for the second rater
};

// The free squares among `open` (the king's open neighbours, BlackKingOpenNeighbours of `b`): the ones no
// white slider x-ray attacks with the black king lifted. The board is read as it stands, the king's square
// counted empty: the x-ray attacks of the neighbours are found as one set, with the king's square lifted off
// the occupied squares (what lifting the king changes for White's attacks), so no copy of the board is made.
// A neighbour on no line of a white slider is not attacked, and the set walks only the rays that meet one.
u64 FreeNeighbours(const TChessboard& b, int king, u64 open)
{
    return open ? open & ~WhiteXRayAttackedSquaresAmong(b, open, 1ull << king) : 0;
}

int RatingOf(u64 free, bool edgeHalved) { return CountSquares(free) - (edgeHalved ? CountSquares(free & EdgeSquareSet) / 2 : 0); }

// The list of the free squares in file-major order, as the fence and box tests read it.
TFlights ListFlights(int king, u64 free, bool edgeHalved)
{
    TFlights l;
    for (int i = 0; i < FileMajorNeighbours.Count[king]; ++i) {
        const u8 sq = FileMajorNeighbours.Squares[king][i];
        l.Squares[l.Count] = sq;
        l.Count += (int)(free >> sq & 1);
    }
    l.Rating = RatingOf(free, edgeHalved);
    return l;
}

// The free squares next to the black king of `b` (its king lifted): no black figure, no white x-ray attack.
TFlights CollectFlights(const TChessboard& b, int kf, int kr, bool edgeHalved)
{
    const int king = MakeSquare(kf, kr);
    return ListFlights(king, FreeNeighbours(b, king, BlackKingOpenNeighbours(b)), edgeHalved);
}

// A white rook takes control of the line next to the king: file x (fileCase) or rank y, at (x, kr) or (kf, y).
bool RookControlsLine(const TChessboard& b, int rook, bool fileCase, int line)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int rf = SquareFile(rook), rr = SquareRank(rook);
    const int goalF = fileCase ? line : kf, goalR = fileCase ? kr : line;
    const bool onLine = fileCase ? rf == line : rr == line;
    const int wk = b.WhiteKingSquare();
    if (onLine) {
        if (rook == MakeSquare(goalF, goalR)) return false;
        int units = 0, unit = -1;
        const int sf = Sign(goalF - rf), sr = Sign(goalR - rr);
        for (int f = rf + sf, r = rr + sr; f != goalF || r != goalR; f += sf, r += sr)
            if (b.Fields[MakeSquare(f, r)] != EMPTY) ++units, unit = MakeSquare(f, r);
        if (units != 1) return false;
        if (IsWhiteFigure(b.Fields[unit])) return true;
        return !IsMoveBlockedByPin(b, rook, wk, unit, true) && !BlackFigureTakes(b, unit);
    }
    // Along its own rank (file) to the line, then along the line to the king's rank (file).
    const int cf = fileCase ? line : rf, cr = fileCase ? rr : line;
    const int corner = MakeSquare(cf, cr);
    if (!IsOpenBetween(b, rf, rr, cf, cr) || (corner != MakeSquare(goalF, goalR) && !IsOpenBetween(b, cf, cr, goalF, goalR))) return false;
    if (IsWhiteFigure(b.Fields[corner])) return false;
    return !IsMoveBlockedByPin(b, rook, wk, corner, true) && !BlackFigureTakes(b, corner);
}

// Step 3 of the rating: a fence that will take a fourth square away.
bool HasFencePattern(const TChessboard& b, const TFlights& l)
{
    if (b.WhiteQueens > 0 && AreFlightFieldsCornerBound(l.Squares, 4)) return true;
    // Without three of the squares on one line next to the king there is no fence to find.
    const int o = GetThreeFieldLineOffsetFromBlackKing(b, l.Squares);
    if (o == 0) return false;
    const int k = b.BlackKingSquare();
    const int s = k + o;
    bool allEdge = true;
    for (int i = 0; i < 4; ++i) allEdge = allEdge && IsEdge(l.Squares[i]);
    if (s >= 0 && s < 64 && IsEdge(s) && allEdge) return true;
    const bool fileCase = o == 1 || o == -1;
    const int step = fileCase ? o : o / 8;
    const int line = (fileCase ? b.BlackKingFile : b.BlackKingRank) + step;
    const int seen = line + step;
    if (fileCase ? IsFileWatchedByWhiteRookOrQueen(b, seen) : IsRankWatchedByWhiteRookOrQueen(b, seen)) return true;
    const auto queenControls = [&](int q) {
        return fileCase ? CanWhiteMajorControlFileNearBlackKing(b, line, b.BlackKingRank, q)
                        : CanWhiteMajorControlRankNearBlackKing(b, b.BlackKingFile, line, q);
    };
    int major = -1;
    if (b.FigureFieldsValid) {
        if (b.WhiteQueens > 0 && b.WhiteQueenField >= 0 && b.WhiteQueenField < 64 && queenControls(b.WhiteQueenField)) major = b.WhiteQueenField;
        for (int i = 0; i < 2 && i < b.WhiteRooks && major < 0; ++i)
            if (b.WhiteRookFields[i] >= 0 && b.WhiteRookFields[i] < 64 && RookControlsLine(b, b.WhiteRookFields[i], fileCase, line))
                major = b.WhiteRookFields[i];
    } else {
        for (int sq = 0; sq < 64 && major < 0; ++sq)
            if (b.Fields[sq] == WROOK && RookControlsLine(b, sq, fileCase, line)) major = sq;
        for (int sq = 0; sq < 64 && major < 0; ++sq)
            if (b.Fields[sq] == WQUEEN && queenControls(sq)) major = sq;
    }
    if (major >= 0 && !IsWhiteQueenOrRookEnPrise(b, major)) return true;
    return b.WhiteQueens > 0 && b.WhiteQueens + b.WhiteRooks >= 2 && !IsBlackKingZoneDefendedByBlackFigure(b);
}

bool RookCutsKingOff(const TChessboard& b, int rook)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank, rf = SquareFile(rook), rr = SquareRank(rook);
    const int cuts[2][2] = {{rf, kr}, {kf, rr}};
    for (const auto& c : cuts) {
        const int field = MakeSquare(c[0], c[1]);
        if (IsWhiteFigure(b.Fields[field])) continue;
        if (!IsOpenBetween(b, c[0], c[1], kf, kr) || !IsOpenBetween(b, rf, rr, c[0], c[1])) continue;
        if (!b.IsFieldAttackedByBlack(c[0], c[1])) return true;
    }
    return false;
}

// Step 7: true when a fence sends the rating to the box test.
bool FenceLeadsToBoxTest(const TChessboard& b)
{
    const int majors = b.WhiteQueens + b.WhiteRooks;
    const int officers = majors + b.WhiteBishops + b.WhiteKnights;
    if (majors >= 2 && IsWhiteQueenOrRookFencingBlackKing(b)) return true;
    const int kingsApart = KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
    if (b.WhiteQueens > 0 && (b.BlackKingEdgeDistance() <= 1 || kingsApart == 2) && officers >= 2) return true;
    if (b.FigureFieldsValid) {
        for (int i = 0; i < 2 && i < b.WhiteRooks; ++i)
            if (b.WhiteRookFields[i] >= 0 && b.WhiteRookFields[i] < 64 && RookCutsKingOff(b, b.WhiteRookFields[i])) return true;
    } else {
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == WROOK && RookCutsKingOff(b, sq)) return true;
    }
    if (b.BlackKingEdgeDistance() == 1 && majors > 0 && officers >= 2) {
        const int kf = b.BlackKingFile, kr = b.BlackKingRank;
        const int file = kf == 1 ? 3 : kf == 6 ? 4 : -1, rank = kr == 1 ? 3 : kr == 6 ? 4 : -1;
        const auto onLine = [&](int sq) { return sq >= 0 && sq < 64 && (SquareFile(sq) == file || SquareRank(sq) == rank); };
        if (b.FigureFieldsValid) {
            if (b.WhiteQueens > 0 && onLine(b.WhiteQueenField)) return true;
            for (int i = 0; i < 2 && i < b.WhiteRooks; ++i)
                if (onLine(b.WhiteRookFields[i])) return true;
        } else {
            for (int sq = 0; sq < 64; ++sq)
                if ((b.Fields[sq] == WROOK || b.Fields[sq] == WQUEEN) && onLine(sq)) return true;
        }
    }
    const TChessboard* parent = b.Parent;
    if (!parent || parent->BlackKingChecker < 0) return false;
    const TMove& last = b.LastMove;
    if (last.To == parent->BlackKingChecker || (last.To < 64 && b.Fields[last.To] == BKING)) return false;
    return true;
}

u8 BoxTest(const TChessboard& b, const TFlights& l, int t, bool edgeHalved)
{
    if (l.Rating <= 0) return 0;
    const int majors = b.WhiteQueens + b.WhiteRooks;
    const int officers = majors + b.WhiteBishops + b.WhiteKnights;
    const int blackOfficers = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    const int fields = edgeHalved ? (l.Rating < l.Count ? l.Rating : l.Count) : l.Count;
    for (int i = 0; i < fields; ++i) {
        const int g = l.Squares[i], gf = SquareFile(g), gr = SquareRank(g);
        const int around = edgeHalved ? CountBlackKingFreeFieldsAroundEdgeHalf(b, gf, gr) : CountBlackKingFreeFieldsAround(b, gf, gr);
        if (around <= t) continue;
        if (around == t + 1 && ((b.WhiteQueens > 0 && HasNeighbourFieldHeldByQueenAndSupport(b, gf, gr)) ||
                                (IsEdge(g) && majors > 0 && officers >= 3 && blackOfficers == 0)))
            continue;
        if (majors >= 3 && b.WhiteBishops + b.WhiteKnights >= 3 && CountBlackKingFreeFieldsAtDistanceTwo(b) < 3) return 0;
        return (u8)l.Rating;
    }
    return 0;
}

u8 Rate(const TChessboard& b, int t, u8 mode, bool edgeHalved, u64 open)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int king = MakeSquare(kf, kr);
    // The count first: most ratings end with it, and the list of the squares is only read past it.
    const u64 free = FreeNeighbours(b, king, open);
    const int rating = RatingOf(free, edgeHalved);
    if (rating <= t) return (u8)(rating < 0 ? 0 : rating);
    TFlights l = ListFlights(king, free, edgeHalved);
    // The fence patterns and the recount look at the board with the black king lifted: a black slider
    // behind the king reaches through its square, and the king takes no white major. The lifted copy is
    // made only when one of them is asked, and the recount takes its figures off that copy itself.
    const bool fenceAsked = l.Rating == 4 && t == 3 && b.WhiteQueens + b.WhiteRooks > 0 && l.Count >= 4;
    // Recount with the black figures next to the king that White wins for nothing taken off (with no black
    // figure next to it there is nothing to take off).
    const bool recountAsked = (StepTargets.King[MakeSquare(kf, kr)] & BlackFigureSquares(b.Fields)) != 0;
    if (fenceAsked || recountAsked) {
        TChessboard lifted = b;
        LiftFigureOff(lifted, MakeSquare(kf, kr));
        if (fenceAsked && HasFencePattern(lifted, l)) return 3;
        if (recountAsked) {
            // The king's file is put off the board for the attack tests, so that the lifted king defends
            // nothing.
            TChessboard& recount = lifted;
            recount.BlackKingFile = 15;
            bool removed = false;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = kf + df, r = kr + dr;
                    if ((!df && !dr) || !OnBoard(f, r)) continue;
                    const int sq = MakeSquare(f, r);
                    if (!IsBlackFigure(recount.Fields[sq])) continue;
                    if (recount.IsFieldAttackedByBlack(f, r)) continue;
                    u8 list[16];
                    if (recount.ListWhiteFiguresAttackingField(f, r, list) > 1) {
                        RemoveFigure(recount, sq);
                        removed = true;
                    }
                }
            recount.BlackKingFile = (i8)kf;
            // Nothing taken off: the recount is the first count again.
            if (removed) {
                l = CollectFlights(recount, kf, kr, edgeHalved);
                if (l.Rating <= t) return (u8)(l.Rating < 0 ? 0 : l.Rating);
            }
        }
    }
    if (!edgeHalved && mode == 0) return (u8)l.Rating;
    if (edgeHalved || mode != 1) {
        if (!FenceLeadsToBoxTest(b)) return (u8)l.Rating;
    }
    return BoxTest(b, l, t, edgeHalved);
}

} // namespace

bool AreFlightFieldsCornerBound(const u8* squares, int count)
{
    static constexpr u8 nearCorner[8] = {1, 8, 6, 15, 48, 57, 62, 55};
    const auto isNear = [](int sq) {
        for (u8 n : nearCorner)
            if (n == sq) return true;
        return false;
    };
    bool corner = false;
    int near = 0;
    for (int i = 0; i < count; ++i) {
        if (IsCorner(squares[i])) corner = true;
        if (isNear(squares[i])) ++near;
    }
    if (!corner) return false;
    if (near >= 2) return true;
    for (int i = 0; i < count; ++i) {
        if (!isNear(squares[i])) continue;
        for (int j = 0; j < count; ++j)
            if (j != i && IsEdge(squares[j]) && !IsCorner(squares[j]) && KingDistance(squares[i], squares[j]) == 1) return true;
    }
    return false;
}

u8 RateBlackKingFlightFieldsAmong(const TChessboard& board, u8 limit, u8 mode, u64 open) { return Rate(board, limit, mode, false, open); }

u8 RateBlackKingFlightFieldsEdgeHalvedAmong(const TChessboard& board, u8 limit, u64 open) { return Rate(board, limit, 255, true, open); }
