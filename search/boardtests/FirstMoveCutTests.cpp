#include "search/boardtests/FirstMoveCutTests.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardfacts/StaticExchange.h"

namespace {

constexpr u16 NodeFlagPrepared = 0x2;
// A figure loss of Black's last move, marked for SH_DONTLOSEANYFIGURES.
constexpr u16 WhiteOfficerLostMark = 0x2000;
constexpr u8 MarkedBlackMove = 0x80;

bool IsOfficer(u8 code) { return code != EMPTY && FigureType(code) > FT_PAWN; }
bool IsBlackOfficer(u8 code) { return IsBlackFigure(code) && IsOfficer(code); }
bool IsWhiteOfficer(u8 code) { return IsWhiteFigure(code) && IsOfficer(code); }
bool IsEdgeLine(int line) { return line == 0 || line == 7; }

// The rank (0-based) of the first black pawn met from a1 upward; -1 when Black has none.
int FirstBlackPawnRank(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BPAWN) return SquareRank(sq);
    return -1;
}

// A black figure other than the king that can take on the square: a pinned one is passed over and the
// walk goes on to the next attacker.
bool CanBlackFigureTake(const TChessboard& b, int square)
{
    u8 out = 0;
    return b.FindBlackAttackerOfFieldExceptKing(SquareFile(square), SquareRank(square), &out);
}

bool IsAttackedByWhite(const TChessboard& b, int square) { return IsFieldAttackedByWhite(b, SquareFile(square), SquareRank(square)); }

struct TCutContext {
    TChessboard& C;
    const TChessboard& P;
    const TChessboard* G;
    const TSearchStateData& S;
    int From, To;
    int Bkf, Bkr;
    u8 Captured;
    u8 Mover;  // the figure that moved, as it stood on the from-square (a promoting pawn is a pawn)
    bool Check;
};

// Group A2: a rook that took a black officer where Black cannot take back keeps its freedom.
void RelaxSweepingRook(const TCutContext& x)
{
    if (!IsBlackOfficer(x.Captured)) return;
    const bool landing = SquareRank(x.To) != 0 ||
                         (x.G && (x.P.LastMove.To != x.To || (!x.S.SweepingRookRankOneException && x.P.LastMove.PromotionType() == 0)));
    if (!landing || !BlackKingHasFlightSquare(x.C, x.Bkf, x.Bkr)) return;
    if (KingDistance(SquareFile(x.To), SquareRank(x.To), x.Bkf, x.Bkr) < 2 && !IsAttackedByWhite(x.C, x.To)) return;
    if (CanBlackFigureTake(x.C, x.To)) return;
    x.C.Heur &= ~(u32)SH_SWEEPINGWHITEROOK;
}

bool SweepingRookCut(const TCutContext& x)
{
    // A short search is nested: the ply stack's nesting count of the deepening searches, as the core node's twin
    // test reads it.
    const bool nested = x.S.DeepeningNesting != 0;
    const int fromFile = SquareFile(x.From), fromRank = SquareRank(x.From);
    const int toFile = SquareFile(x.To), toRank = SquareRank(x.To);
    if (x.Mover != WROOK || toRank == 0) {
        RelaxSweepingRook(x);
        return false;
    }
    const bool fromEdgeLine = (fromFile == x.Bkf && IsEdgeLine(x.Bkf)) || (fromRank == x.Bkr && IsEdgeLine(x.Bkr));
    const bool toEdgeLine = (toFile == x.Bkf && IsEdgeLine(x.Bkf)) || (toRank == x.Bkr && IsEdgeLine(x.Bkr));
    const bool skipTests = (nested && !fromEdgeLine) || (fromRank != 0 && !fromEdgeLine && toEdgeLine) || x.Check ||
                           FindPinnedBlackFigureOnLastMoveRank(x.C, x.To) >= 0;
    if (!skipTests) {
        const int pawnRank = FirstBlackPawnRank(x.C);
        if (x.Captured == EMPTY && toRank != x.Bkr && StaticExchangeOfLastMove(x.C) &&
            !(nested && TestMateThreatAfterBlackPass(x.C)) && pawnRank >= 0 && pawnRank <= toRank)
            return true;
        if (CanBlackFigureTake(x.C, x.To)) return true;
        if (KingDistance(toFile, toRank, x.Bkf, x.Bkr) == 1 && !IsAttackedByWhite(x.C, x.To)) return true;
        if (x.Captured == BPAWN) {
            const int firstPawn = FirstBlackPawnRank(x.C);
            if (firstPawn == 0 || firstPawn == 1) {
                TChessboard& copy = *x.C.PlyStack->ChildSlot(x.C.PliesLeft);
                copy = x.C;
                copy.Parent = &x.C;
                if (copy.MakeBlackPassMoveInPlace() && !copy.HasWhiteMateInOne()) return true;
            }
        }
    }
    RelaxSweepingRook(x);
    return false;
}

// Black cannot escape with a captured queen when White took it, or when White's previous move took
// one and left the white king in check.
bool IsQueenCaptureException(const TCutContext& x)
{
    if (x.C.WhiteQueens == 0 || x.C.BlackQueens != 0) return false;
    if (FigureType(x.Captured) == FT_QUEEN) return true;
    if (x.P.WhiteKingChecker < 0 || !x.G || !x.G->Parent) return false;
    return x.G->Parent->Fields[x.G->LastMove.To] == BQUEEN;
}

int SurroundedKingAllowance(const TCutContext& x)
{
    const TChessboard& c = x.C;
    int a = x.Check ? 3 : 2;
    if (!x.Check && (c.Heur & SH_SAVEQUEENROOK) && WhiteOfficers(c) == 1) a = 3;
    if (c.WhiteQueens > 1 || (c.NodeFlags & NF_BLACK_KING_ALONE)) {
        ++a;
        if (c.WhiteQueens > 2 && WhiteOfficers(c) < 5) ++a;
    } else if (c.WhiteRooks > 0 && c.BlackKingEdgeDistance() == 0) {
        bool pawnHigh = false;
        for (int sq = 48; sq < 64; ++sq)
            if (c.Fields[sq] == WPAWN) pawnHigh = true;
        if (c.WhiteQueens > 0 || pawnHigh) ++a;
    }
    int m = a;
    if (x.P.Fields[x.From] == WPAWN && FigureType(c.Fields[x.To]) == FT_QUEEN) ++m;
    if (IsBlackOfficer(x.Captured)) ++m;
    return m;
}

// A white rook closes a corner of the black king's box: the corner counts as a flight only when the
// king also has a central flight square.
bool RookCornerSparesTheKing(const TCutContext& x)
{
    const TChessboard& c = x.C;
    for (int sq = 0; sq < 64; ++sq) {
        if (c.Fields[sq] != WROOK) continue;
        const int rf = SquareFile(sq), rr = SquareRank(sq);
        const int corners[2][2] = {{rf, x.Bkr}, {x.Bkf, rr}};
        for (int k = 0; k < 2; ++k) {
            const int cf = corners[k][0], cr = corners[k][1];
            const int corner = MakeSquare(cf, cr);
            if (corner == sq || IsWhiteFigure(c.Fields[corner]) || c.Fields[corner] == BKING) continue;
            bool clear = true;
            // Rook to corner: along the rook's file for the first corner, its rank for the second.
            const int df = cf > rf ? 1 : cf < rf ? -1 : 0, dr = cr > rr ? 1 : cr < rr ? -1 : 0;
            for (int f = rf + df, r = rr + dr; clear && (f != cf || r != cr); f += df, r += dr)
                if (c.Fields[MakeSquare(f, r)] != EMPTY) clear = false;
            const int kf = x.Bkf > cf ? 1 : x.Bkf < cf ? -1 : 0, kr = x.Bkr > cr ? 1 : x.Bkr < cr ? -1 : 0;
            for (int f = cf + kf, r = cr + kr; clear && (f != x.Bkf || r != x.Bkr); f += kf, r += kr)
                if (c.Fields[MakeSquare(f, r)] != EMPTY) clear = false;
            if (!clear || c.IsFieldAttackedByBlack(cf, cr)) continue;
            return HasBlackKingCentralFlightSquare(c) == 0;
        }
    }
    return false;
}

bool SurroundedKingCut(const TCutContext& x)
{
    const TChessboard& c = x.C;
    if ((c.Heur & SH_FINDFORCEDMATE) && x.S.CustomThreatLevel) return false;
    if (x.S.SurroundedKingStrict) return HasBlackKingMoreFlightSquaresEdgeOnce(c, 2);
    if (c.BlackKingChecker == 64) return false;
    int m = SurroundedKingAllowance(x);
    if (c.NodeFlags & NodeFlagPrepared) {
        if (c.WhiteQueens == 0 && c.WhiteRooks == 0) return HasBlackKingMoreFlightSquaresThan(x.C, (u8)m);
        const int near = KingDistance(c.WhiteKingFile, c.WhiteKingRank, x.Bkf, x.Bkr) <= 3 ? 1 : 0;
        if (WhiteOfficers(c) + near < 3) return HasBlackKingMoreFlightSquaresThan(x.C, (u8)m);
        return HasBlackKingMoreFlightSquaresEdgeOnce(c, (u8)m);
    }
    if (!x.Check) {
        if (BlackOfficers(c) == 0 && WhiteOfficers(c) >= 3) {
            ++m;
            if (x.Captured == BPAWN) ++m;
        }
        // The classification never exceeds the open neighbours: with no more of them than the allowance there is
        // no cut either way.
        if (!MayBlackKingFlightsExceed(c, m)) return false;
        const int lines = c.WhiteQueens + (c.WhiteRooks > 0 ? 1 : 0);
        const bool promotion = lines >= 2 || (lines == 1 && HasSafeWhitePromotionField(c));
        const int flights = ClassifyBlackKingFlightSquares(c, (u8)m, promotion ? 1 : 0);
        if (flights <= m || IsQueenCaptureException(x)) return false;
        if (m < 3 && flights - m <= 1 && c.WhiteRooks > 0 && c.BlackKingEdgeDistance() == 1 && RookCornerSparesTheKing(x))
            return false;
        const int before = CountBlackKingFreeFieldsAround(x.P, x.P.BlackKingFile, x.P.BlackKingRank);
        if (flights < before) return false;
        return c.WhiteQueens == 0 || c.BlackKingEdgeDistance() > 1 || !CanWhiteCaptureUndefendedFigureNearBlackKing(c) ||
               ClassifyBlackKingFlightSquaresAlt(c, (u8)m, promotion ? 1 : 0) > m;
    }
    if (!MayBlackKingFlightsExceed(c, m)) return false;
    const int flights = ClassifyBlackKingFlightSquares(c, (u8)m, 254);
    if (flights <= m || IsQueenCaptureException(x)) return false;
    const int checker = c.BlackKingChecker;
    if (checker == x.To && c.Fields[checker] == WQUEEN && SquareRank(x.From) == 7 && x.G &&
        x.G->LastMove.PromotionType() == FT_QUEEN)
        return false;
    if (checker < 0 || checker > 63 || c.Fields[checker] != WQUEEN) return true;
    return WhiteOfficers(c) + (c.BlackKingEdgeDistance() == 0 ? 1 : 0) < 4;
}

bool MainDiagonalCut(const TCutContext& x)
{
    if (x.Mover != WBISHOP) return false;
    const auto onDiagonal = [&](int sq) { return std::abs(SquareFile(sq) - x.Bkf) == std::abs(SquareRank(sq) - x.Bkr); };
    return onDiagonal(x.From) && !onDiagonal(x.To);
}

// Group D: Black's last move was marked. Returns the SH_ bit of a cut, 0 when none.
u32 PromotedFigureCut(const TCutContext& x)
{
    TChessboard& c = x.C;
    const TMove& black = x.P.LastMove;
    // The figure list of SH_DONTLETFIGUREUNBLOCK: the child's own list against the root squares the ply
    // stack keeps for the same entries. A listed figure that stands elsewhere than at the root has got out.
    if (x.S.PromotedFiguresStrict && x.G && (c.Heur & SH_DONTLETFIGUREUNBLOCK))
        for (int i = 0; i < x.S.UnblockCount && i < 8; ++i)
            if (c.DontLetFigureUnblock[i] != NoSquare && c.DontLetFigureUnblock[i] != x.S.UnblockRootFields[i])
                return SH_DONTLETFIGUREUNBLOCK;
    if (x.S.PromotedFiguresStrict && (c.PositionFlags & PF_BLACK_PROMOTIONS_MASK) != 0 && x.G) {
        const u8 mover = x.P.Fields[black.To];
        const bool wasPawn = x.G->Fields[black.From] == BPAWN;
        const TChessboard* start = c.Problem ? c.Problem->StartBoard : nullptr;
        const bool startHadQueen = start && start->BlackQueens > 0;
        if ((c.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && mover == BQUEEN && !wasPawn &&
            (!startHadQueen || TraceFigureToBlackPawnOrigin(x.P, black.To)) && x.To != black.To)
            return SH_DONTLETPROMOTEDQUEENMOVE;
        if ((c.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && mover != BKING && mover != BPAWN && !wasPawn &&
            TraceFigureToBlackPawnOrigin(x.P, black.To) && x.To != black.To)
            return SH_DONTLETPROMOTEDFIGUREMOVE;
    }
    if ((c.Heur & SH_DONTLOSEANYFIGURES) && x.G && IsWhiteOfficer(x.G->Fields[black.To])) c.PositionFlags |= WhiteOfficerLostMark;
    return 0;
}

} // namespace

int FindPinnedBlackFigureOnLastMoveRank(const TChessboard& board, int square)
{
    const int bkf = board.BlackKingFile;
    const int file = SquareFile(square), rank = SquareRank(square);
    if (bkf < 0 || file == bkf) return -1;
    // Along the rank towards the black king's file, and on past it to the edge, to the first man.
    const int step = bkf > file ? 1 : -1;
    int found = -1;
    for (int f = file + step; f >= 0 && f < 8; f += step)
        if (board.Fields[MakeSquare(f, rank)] != EMPTY) {
            found = MakeSquare(f, rank);
            break;
        }
    if (found < 0) return -1;
    const u8 figure = board.Fields[found];
    if (!IsBlackFigure(figure) || figure == BKING) return -1;
    // Barred only when its step to the square breaks a pin: a figure off the king's lines, one on the
    // outer ring that cannot be pinned, or one on the king's rank (the step stays on the line) is free.
    return PassesFreeMoveTest<false>(board, found, square) ? -1 : found;
}

bool IsFirstMoveCut(TChessboard& child, u32* reasonBit)
{
    if (!child.Parent || child.Parent->Pass != 1 || !(child.Parent->Heur & FirstMoveCutMask)) return false;
    const TChessboard& parent = *child.Parent;
    const TCutContext x{child,
                        parent,
                        parent.Parent,
                        child.PlyStack->SearchState.Data,
                        child.LastMove.From,
                        child.LastMove.To,
                        child.BlackKingFile,
                        child.BlackKingRank,
                        parent.Fields[child.LastMove.To],
                        parent.Fields[child.LastMove.From],
                        child.BlackKingChecker >= 0};
    const auto cut = [&](u32 bit) {
        if (reasonBit) *reasonBit = bit;
        return true;
    };
    const u32 heur = child.Heur;
    // The officers are counted on the child, after White's move, as every other count of these tests is: a
    // move that takes Black's last officer while White keeps one skips the rook tests (and their capture check).
    // The core node's twin test counts them before the move.
    if ((heur & SH_SWEEPINGWHITEROOK) && (BlackOfficers(child) > 0 || WhiteOfficers(child) == 0) && SweepingRookCut(x))
        return cut(SH_SWEEPINGWHITEROOK);
    if ((heur & SH_ASSERTBLACKKINGSURROUNDED) && SurroundedKingCut(x)) return cut(SH_ASSERTBLACKKINGSURROUNDED);
    if ((heur & SH_KEEPKINGONTHEEDGE) && (heur & SH_DONTLEAVEMAINDIAGONAL) && x.S.KeepKingOnTheEdgeStrict && MainDiagonalCut(x))
        return cut(SH_DONTLEAVEMAINDIAGONAL);
    if (x.G && (parent.LastMove.Promotion & MarkedBlackMove))
        if (const u32 bit = PromotedFigureCut(x)) return cut(bit);
    return false;
}
