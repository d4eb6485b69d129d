// The room of a king: flight squares, free squares around a square, and the classification of the
// black king's flight squares that the surrounded-king test compares with its allowance.
//
// A free square of the black king holds no black figure and is not attacked by White. The king
// is lifted off a private copy of the board so that lines through its square are open.
#include "search/boardtests/BlackKingFlights.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/LiftedBoards.h"

using namespace AttackScan;

namespace {

constexpr TStep KingStepOrder[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

bool IsEdge(int square) { return IsEdgeSquare(SquareFile(square), SquareRank(square)); }

TChessboard WithBlackKingLifted(const TChessboard& b) { return WithBlackKingLiftedOff(b); }

struct TFreeCount {
    int Free = 0;
    int Edge = 0;
};

// The free squares around (file, rank) from the lifted board's black figures and White's attacks on it.
TFreeCount CountFreeAround(u64 blocked, int file, int rank)
{
    u64 around = 0;
    if (IsOnBoard(file, rank)) {
        around = StepTargets.King[MakeSquare(file, rank)];
    } else {
        AnyNeighbourFileMajor(file, rank, [&](int sq) {
            around |= 1ull << sq;
            return false;
        });
    }
    const u64 free = around & ~blocked;
    return {CountSquares(free), CountSquares(free & EdgeSquareSet)};
}

// Black figures and White's attacks, as one set, on a board with the black king lifted.
u64 BlockedForLiftedKing(const TChessboard& lifted) { return BlackFigureSquares(lifted.Fields) | WhiteAttackedSquares(lifted); }

// A white queen on `queen` comes to bear on the squares around the black king.
bool DoesQueenReachKingZone(const TChessboard& b, int queen)
{
    const int qf = SquareFile(queen), qr = SquareRank(queen), kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (KingDistance(qf, qr, kf, kr) <= 2) return true;
    if (AbsInt(qf - kf) <= 1 && IsPathEmpty(b, qf, qr, qf, kr - Sign(kr - qr))) return true;
    if (AbsInt(qr - kr) <= 1 && IsPathEmpty(b, qf, qr, kf - Sign(kf - qf), qr)) return true;
    if (AbsInt(AbsInt(qf - kf) - AbsInt(qr - kr)) > 2) return false;
    const int sf = Sign(kf - qf), sr = Sign(kr - qr);
    for (int x = qf + sf, y = qr + sr; IsOnBoard(x, y); x += sf, y += sr) {
        if (KingDistance(x, y, kf, kr) <= 1) return true;
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    }
    return false;
}

bool DoesAnyWhiteQueenReachKingZone(const TChessboard& b)
{
    // With the tracked fields valid only the tracked queen is tested. A second queen has no slot (the
    // tracking gives up then, but a board set up by hand may still say valid) and a stale slot holds no
    // queen: reading the slot alone would miss a queen or test a square without one, so the board is
    // scanned in both cases.
    const int q = b.WhiteQueenField;
    if (b.FigureFieldsValid && b.WhiteQueens <= 1 && (b.WhiteQueens == 0 || (q >= 0 && q < 64 && b.Fields[q] == WQUEEN)))
        return b.WhiteQueens && DoesQueenReachKingZone(b, q);
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN && DoesQueenReachKingZone(b, sq)) return true;
    return false;
}

// White's attacker list of the square (its king, and sliders behind the first on a line) holds two or more
// figures; pins only mark entries of that list, so they are not tested.
bool IsAttackedByTwoWhiteFigures(const TChessboard& b, int file, int rank)
{
    int count = 0;
    auto sink = [&](u8) { return ++count >= 2; };
    TScanner<true, true, EPinned::Ignore, true>{b, MakeSquare(file, rank)}.Run(file, rank, sink);
    return count >= 2;
}

class TFlightClassifier {
public:
    TFlightClassifier(const TChessboard& board, bool edgeHalving, u8 n, u8 mode)
        : B(board), Alt(edgeHalving), N(n), Mode(mode)
    {
    }

    u8 Run()
    {
        // The first count reads the board itself with the king's square taken as empty; most
        // classifications end with it, and the lifted copy is made only for the tests after it.
        if (IsOnBoard(B.BlackKingFile, B.BlackKingRank)) CountFlights(B, 1ull << B.BlackKingSquare());
        else CountFlights(LiftedBoard(), 0);
        if (F <= N) return (u8)F;
        ListFreeNeighbours();
        if (MatchesLineOrCornerPattern()) return 3;
        RecountWithoutDoomedNeighbours();
        if (F <= N || (Mode != 1 && Mode != 254)) return (u8)F;
        if (Mode == 254 && !ExcessTestSendsToPerSquareTest()) return (u8)F;
        return PerSquareTest();
    }

private:
    const TChessboard& B;
    std::optional<TChessboard> Lifted;
    bool Alt;
    int N;
    u8 Mode;
    u8 L[8];
    int Listed = 0;
    int F = 0;
    u64 FreeNeighbours = 0;  // the free neighbours of a king on the board, not yet written to L
    bool FreeNeighboursPending = false;
    u64 LiftedBlocked = 0;
    bool LiftedBlockedKnown = false;
    u64 AttackedNeighbours = 0;  // White's attacks on the neighbours of a king on the board, from the last count

    // The board with the black king lifted off, made on first use.
    const TChessboard& LiftedBoard()
    {
        if (!Lifted) Lifted.emplace(WithBlackKingLifted(B));
        return *Lifted;
    }

    int WhiteQueensAndRooks() const { return B.WhiteQueens + B.WhiteRooks; }
    int WhiteFigures() const { return B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights; }

    // `lifted` has the black king lifted off, or stands on its square as `liftedSquares` says.
    void CountFlights(const TChessboard& lifted, u64 liftedSquares)
    {
        Listed = 0;
        int edge = 0;
        if (IsOnBoard(B.BlackKingFile, B.BlackKingRank)) {
            // Only the king's neighbours are read: White's attacks are asked for those alone.
            const int king = B.BlackKingSquare();
            const u64 black = BlackFigureSquares(lifted.Fields);
            // White's attacks on all eight neighbours: the recount reads those on the black figures.
            AttackedNeighbours = WhiteXRayAttackedSquaresAmong(lifted, StepTargets.King[king], liftedSquares);
            const u64 blocked = black | AttackedNeighbours;
            // The count alone: most classifications end with it, and the list is written only when a
            // test after it reads the squares.
            FreeNeighbours = StepTargets.King[king] & ~blocked;
            FreeNeighboursPending = true;
            Listed = CountSquares(FreeNeighbours);
            // Only the edge-halving count reads the edge squares.
            if (Alt) edge = CountSquares(StepTargets.King[king] & ~blocked & EdgeSquareSet);
        } else {
            const u64 blocked = BlackFigureSquares(lifted.Fields) | WhiteXRayAttackedSquares(lifted);
            AnyNeighbourFileMajor(B.BlackKingFile, B.BlackKingRank, [&](int sq) {
                if (!(blocked >> sq & 1)) {
                    L[Listed++] = (u8)sq;
                    if (IsEdge(sq)) ++edge;
                }
                return false;
            });
        }
        F = Alt ? Listed - edge / 2 : Listed;
    }

    // The free neighbours of a king on the board in listing order, each written and kept only when free.
    void ListFreeNeighbours()
    {
        if (!FreeNeighboursPending) return;
        FreeNeighboursPending = false;
        const int king = B.BlackKingSquare();
        int listed = 0;
        for (int i = 0; i < FileMajorNeighbours.Count[king]; ++i) {
            const u8 sq = FileMajorNeighbours.Squares[king][i];
            L[listed] = sq;
            listed += (int)(FreeNeighbours >> sq & 1);
        }
    }

    bool MatchesLineOrCornerPattern()
    {
        if (F != 4 || N != 3 || WhiteQueensAndRooks() == 0) return false;
        if (B.WhiteQueens && AreFlightFieldsAroundCorner(L, F)) return true;
        const int d = GetThreeFieldLineOffsetFromBlackKing(B, L);
        if (d == 0) return false;
        const int middle = B.BlackKingSquare() + d;
        bool allEdge = IsEdge(middle);
        for (int i = 0; i < 4; ++i) allEdge = allEdge && IsEdge(L[i]);
        if (allEdge) return true;
        const bool fileLine = d == 1 || d == -1;
        if (fileLine ? IsFileWatchedByWhiteRookOrQueen(LiftedBoard(), B.BlackKingFile + 2 * d)
                     : IsRankWatchedByWhiteRookOrQueen(LiftedBoard(), B.BlackKingRank + d / 4))
            return true;
        return B.WhiteQueens && WhiteQueensAndRooks() >= 2 && !IsBlackKingZoneDefendedByBlackFigure(LiftedBoard());
    }

    // Black figures next to the king that only the king defends and White attacks twice are as
    // good as gone: count the flights again without them.
    void RecountWithoutDoomedNeighbours()
    {
        const bool onBoard = IsOnBoard(B.BlackKingFile, B.BlackKingRank);
        const int king = onBoard ? B.BlackKingSquare() : 0;
        // The black figures next to the king, read from the board itself: the lifted board differs from it
        // only on the king's own square, and a square taken off below is never visited again.
        const u64 neighbours = onBoard ? StepTargets.King[king] & BlackFigureSquares(B.Fields) : 0;
        // A figure White does not attack has no attacker to count: until a figure is taken off (which may
        // open a line onto the others) the first count's attacks on the lifted board say which are asked.
        // With none of them attacked, or no black figure next to the king, none is taken off.
        const u64 attacked = neighbours & AttackedNeighbours;
        if (onBoard && !attacked) return;
        // The lifted board: a copy of the lifted copy when one is made, else lifted here (the same bytes).
        TChessboard probe = Lifted ? *Lifted : WithBlackKingLifted(B);
        probe.BlackKingFile = 15;  // off the board: the lifted king defends nothing
        bool removed = false;
        const auto takeOffIfDoomed = [&](int sq) {
            const int f = SquareFile(sq), r = SquareRank(sq);
            if (IsBlackFigure(probe.Fields[sq]) && !probe.IsFieldAttackedByBlack(f, r) && IsAttackedByTwoWhiteFigures(probe, f, r)) {
                probe.Fields[sq] = EMPTY;
                removed = true;
            }
            return false;
        };
        if (onBoard) {
            // Only the squares with a black figure, in the same file-major order (a figure taken off changes
            // the tests of the ones after it).
            for (int i = 0; i < FileMajorNeighbours.Count[king]; ++i)
                if (const int sq = FileMajorNeighbours.Squares[king][i]; (removed ? neighbours : attacked) >> sq & 1) takeOffIfDoomed(sq);
        } else {
            AnyNeighbourFileMajor(B.BlackKingFile, B.BlackKingRank, takeOffIfDoomed);
        }
        // None gone: the count of the lifted board stands.
        if (!removed) return;
        probe.BlackKingFile = B.BlackKingFile;
        CountFlights(probe, 0);
        ListFreeNeighbours();
    }

    bool ExcessTestSendsToPerSquareTest() const
    {
        const int x = F - N;
        if (x >= 3) return false;
        if (WhiteFigures() < 3 && WhiteQueensAndRooks() < 2) return false;
        if (x == 1) return true;
        TFieldList<23> defenders;
        if (ListBlackDefendersOfBlackKingZoneExceptPawns(B, defenders) >= 1) return false;
        return DoesAnyWhiteQueenReachKingZone(B);
    }

    u8 PerSquareTest()
    {
        const int examined = Alt ? F : Listed;
        for (int i = 0; i < examined && i < Listed; ++i) {
            const int s = L[i];
            const int f = SquareFile(s), r = SquareRank(s);
            // The free squares around s on the lifted board, White's attacks on it found once for all s.
            if (!LiftedBlockedKnown) LiftedBlocked = BlockedForLiftedKing(LiftedBoard()), LiftedBlockedKnown = true;
            const TFreeCount around = CountFreeAround(LiftedBlocked, f, r);
            const int c = Alt ? around.Free - around.Edge / 2 : around.Free;
            if (c <= N) continue;
            if (c == N + 1) {
                if (B.WhiteQueens && HasNeighbourFieldHeldByQueenAndSupport(B, f, r)) continue;
                const int blackFigures = B.BlackQueens + B.BlackRooks + B.BlackBishops + B.BlackKnights;
                if (IsEdge(s) && WhiteQueensAndRooks() >= 1 && WhiteFigures() >= 3 && blackFigures == 0) continue;
            }
            return FinalTest();
        }
        return 0;
    }

    u8 FinalTest() const
    {
        const bool heavy = WhiteQueensAndRooks() >= 3 && B.WhiteBishops + B.WhiteKnights >= 3;
        return heavy && CountBlackKingFreeFieldsAtDistanceTwo(B) < 3 ? 0 : (u8)F;
    }
};

// One of the sliders on the square's diagonals (of `diagonalSliders`) or on its file or rank (of
// `lineSliders`) has no figure of `occupied` between itself and the square.
bool IsCoveredBySlider(int square, u64 diagonalSliders, u64 lineSliders, u64 occupied)
{
    for (u64 sliders = (diagonalSliders & LineTables.Diagonals[square]) | (lineSliders & LineTables.Straights[square]); sliders;
         sliders &= sliders - 1)
        if (!(SquaresBetween(square, std::countr_zero(sliders)) & occupied)) return true;
    return false;
}

} // namespace

bool WhiteKingHasFlightSquare(const TChessboard& board)
{
    if (board.WhiteKingFile < 0) return false;
    if (IsOnBoard(board.WhiteKingFile, board.WhiteKingRank) && IsOnBoard(board.BlackKingFile, board.BlackKingRank)) {
        // Any free neighbour answers, so the neighbours go as one set: those Black's king, pawns (onto the
        // sixth rank and below) and knights cover first, then a slider ray test for each one left, with the
        // white king's square taken off the occupied squares (the test of the board with the king lifted).
        const int king = board.WhiteKingSquare();
        u64 open = StepTargets.King[king] & ~WhiteFigureSquares(board.Fields);
        const int blackKing = board.BlackKingSquare();
        open &= ~(StepTargets.King[blackKing] | 1ull << blackKing);
        const u64 pawns = SquaresWithMaskedCode(board.Fields, FC_BLACK | FT_TYPE_MASK, BPAWN);
        open &= ~(((pawns & ~FileHSquares) >> 7 | (pawns & ~FileASquares) >> 9) & 0x0000FFFFFFFFFFFFull);
        if (board.BlackKnights != 0)
            for (u64 knights = SquaresWithCode(board.Fields, BKNIGHT); knights && open; knights &= knights - 1)
                open &= ~StepTargets.Knight[std::countr_zero(knights)];
        if (!open) return false;
        const bool diagonals = board.BlackBishops + board.BlackQueens != 0, lines = board.BlackRooks + board.BlackQueens != 0;
        if (!diagonals && !lines) return true;
        // Black's sliders are read once for all neighbours left: a slider on a line of the square covers it
        // when no figure stands between them.
        const u64 diagonalSliders = diagonals ? SquaresWithBits(board.Fields, 0x84) : 0;
        const u64 lineSliders = lines ? SquaresWithBits(board.Fields, 0x88) : 0;
        const u64 occupied = OccupiedSquares(board.Fields) & ~(1ull << king);
        for (; open; open &= open - 1)
            if (!IsCoveredBySlider(std::countr_zero(open), diagonalSliders, lineSliders, occupied)) return true;
        return false;
    }
    TChessboard copy = board;
    copy.Fields[board.WhiteKingSquare()] = EMPTY;
    for (const TStep& s : KingStepOrder) {
        const int f = board.WhiteKingFile + s.File, r = board.WhiteKingRank + s.Rank;
        if (IsOnBoard(f, r) && !IsWhiteFigure(board.Fields[MakeSquare(f, r)]) && !copy.IsFieldAttackedByBlack(f, r)) return true;
    }
    return false;
}

u8 CountBlackKingFreeFieldsAround(const TChessboard& board, int file, int rank)
{
    return (u8)CountFreeAround(BlockedForLiftedKing(WithBlackKingLifted(board)), file, rank).Free;
}

u8 CountBlackKingFreeFieldsAroundEdgeHalf(const TChessboard& board, int file, int rank)
{
    const TFreeCount c = CountFreeAround(BlockedForLiftedKing(WithBlackKingLifted(board)), file, rank);
    return (u8)(c.Free - c.Edge / 2);
}

bool HasBlackKingMoreFlightSquaresEdgeOnce(const TChessboard& board, u8 n)
{
    if (board.BlackKingFile < 0) return false;
    const TChessboard lifted = WithBlackKingLifted(board);
    if (IsOnBoard(board.BlackKingFile, board.BlackKingRank)) {
        // The count the walk below reaches at its end: every free inner square, and the free edge squares as one.
        const u64 free = StepTargets.King[board.BlackKingSquare()] & ~BlockedForLiftedKing(lifted);
        return CountSquares(free & ~EdgeSquareSet) + ((free & EdgeSquareSet) != 0) > n;
    }
    int count = 0;
    bool edgeCounted = false;
    return AnyNeighbourFileMajor(board.BlackKingFile, board.BlackKingRank, [&](int sq) {
        if (!IsFreeForBlackKing(lifted, sq)) return false;
        if (IsEdge(sq)) {
            if (edgeCounted) return false;
            edgeCounted = true;
        }
        return ++count > n;
    });
}

u64 BlackKingOpenNeighbours(const TChessboard& board) { return BlackKingOpenNeighboursOver(board, -1); }

bool MayBlackKingFlightsExceed(const TChessboard& board, int allowance)
{
    if (board.BlackKingFile < 0) return false;
    if (!IsOnBoard(board.BlackKingFile, board.BlackKingRank)) return true;
    return CountSquares(BlackKingOpenNeighboursOver(board, allowance)) > allowance;
}

u8 ClassifyBlackKingFlightSquares(const TChessboard& board, u8 n, u8 mode)
{
    if (board.BlackKingFile < 0) return 0;
    return TFlightClassifier(board, false, n, mode).Run();
}

u8 ClassifyBlackKingFlightSquaresAlt(const TChessboard& board, u8 n, u8 mode)
{
    if (board.BlackKingFile < 0) return 0;
    return TFlightClassifier(board, true, n, mode).Run();
}

u8 HasBlackKingCentralFlightSquare(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return 0;
    const TChessboard lifted = WithBlackKingLifted(board);
    return AnyNeighbourFileMajor(board.BlackKingFile, board.BlackKingRank, [&](int sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        return f >= 2 && f <= 5 && r >= 2 && r <= 5 && !lifted.IsFieldAttackedByWhiteByScan(f, r);
    }) ? 1 : 0;
}

bool CanWhiteCaptureUndefendedFigureNearBlackKing(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return false;
    const auto canTake = [&](int sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        const u8 code = board.Fields[sq];
        if (!IsBlackFigure(code) || code == BKING || board.IsFieldAttackedByBlackExceptKing(f, r)) return false;
        if (board.WhiteKingFile >= 0 && KingDistance(board.WhiteKingFile, board.WhiteKingRank, f, r) == 1) {
            u8 attacker;
            return board.FindWhiteAttackerOfFieldExceptKing(f, r, &attacker);
        }
        u8 list[16];
        const u8 count = ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(board, f, r, list);
        bool plain = false;
        for (int i = 0; i < count; ++i) plain |= list[i] < 64;
        return count >= 2 && plain;
    };
    if (!IsOnBoard(board.BlackKingFile, board.BlackKingRank)) return AnyNeighbourFileMajor(board.BlackKingFile, board.BlackKingRank, canTake);
    // Each neighbour is asked on its own, so the order does not matter: only the ones holding a black
    // figure are visited, and with none of them next to the king there is nothing to take.
    const int kr = board.BlackKingRank;
    u64 black, kings;
    BlackAndCodeSquaresOnFourRanks(board.Fields, kr < 2 ? 0 : kr > 6 ? 4 : kr - 2, BKING, black, kings);
    for (u64 near = StepTargets.King[board.BlackKingSquare()] & black & ~kings; near; near &= near - 1)
        if (canTake(std::countr_zero(near))) return true;
    return false;
}

bool IsFileWatchedByWhiteRookOrQueen(const TChessboard& board, int file)
{
    if (file < 0 || file > 7 || board.BlackKingRank < 0) return false;
    if (IsWhiteLineSlider(board.Fields[MakeSquare(file, board.BlackKingRank)])) return true;
    return IsWhiteLineSlider(FirstFigureAlong(board, file, board.BlackKingRank, 0, 1)) ||
           IsWhiteLineSlider(FirstFigureAlong(board, file, board.BlackKingRank, 0, -1));
}

bool IsRankWatchedByWhiteRookOrQueen(const TChessboard& board, int rank)
{
    if (rank < 0 || rank > 7 || board.BlackKingFile < 0) return false;
    if (IsWhiteLineSlider(board.Fields[MakeSquare(board.BlackKingFile, rank)])) return true;
    return IsWhiteLineSlider(FirstFigureAlong(board, board.BlackKingFile, rank, 1, 0)) ||
           IsWhiteLineSlider(FirstFigureAlong(board, board.BlackKingFile, rank, -1, 0));
}

bool IsBlackKingZoneDefendedByBlackFigure(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return false;
    return AnyNeighbourFileMajor(board.BlackKingFile, board.BlackKingRank, [&](int sq) {
        if (IsBlackFigure(board.Fields[sq])) return false;
        u8 list[16];
        const u8 n = board.ListBlackFiguresAttackingFieldExceptKing(SquareFile(sq), SquareRank(sq), list);
        for (int i = 0; i < n; ++i)
            if (!IsPawnOf<false>(board.Fields[list[i] & 63])) return true;
        return false;
    });
}

u8 CountBlackKingFreeFieldsAtDistanceTwo(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return 0;
    if (IsOnBoard(board.BlackKingFile, board.BlackKingRank)) {
        const u64 free = StepTargets.KingDistanceTwo[board.BlackKingSquare()] & ~BlackFigureSquares(board.Fields) &
                         ~WhiteAttackedSquares(board);
        return (u8)std::min(CountSquares(free), 3);
    }
    int count = 0;
    for (int df = -2; df <= 2; ++df) {
        for (int dr = -2; dr <= 2; ++dr) {
            if (AbsInt(df) != 2 && AbsInt(dr) != 2) continue;
            const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
            if (IsOnBoard(f, r) && IsFreeForBlackKing(board, MakeSquare(f, r)) && ++count == 3) return 3;
        }
    }
    return (u8)count;
}

i8 GetThreeFieldLineOffsetFromBlackKing(const TChessboard& board, const u8* squares)
{
    for (int f = 0; f < 8; ++f) {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += SquareFile(squares[i] & 63) == f;
        if (n == 3) return (i8)(f - board.BlackKingFile);
    }
    for (int r = 0; r < 8; ++r) {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += SquareRank(squares[i] & 63) == r;
        if (n == 3) return (i8)((r - board.BlackKingRank) * 8);
    }
    return 0;
}

bool HasNeighbourFieldHeldByQueenAndSupport(const TChessboard& board, int file, int rank)
{
    if (board.WhiteQueens == 0) return false;
    // Only the tracked queen counts, and only on a field it stands on: without one no field is held. A field
    // off the queen's lines is not attacked by it, so the attacker lists of that field need not be read.
    const int queen = board.WhiteQueenField;
    if (queen < 0 || queen > 63 || board.Fields[queen] != WQUEEN) return false;
    for (const TStep& s : KingStepOrder) {
        const int f = file + s.File, r = rank + s.Rank;
        if (!IsOnBoard(f, r) || RayTables.Direction[queen][MakeSquare(f, r)] == 255) continue;
        // A defender found pinned (marked) still counts as one that can take here: the mark does not say
        // whether the capture runs along the pin line, where it stays legal, and a field is called held by
        // the queen only when no black figure may take on it. (The blocker search beside the black king
        // asks the other way round and reads the mark, see FindFieldNextToBlackKingBlocker.)
        u8 defender;
        if (FindBlackAttackerOfFieldExceptKingMarkPinned(board, f, r, &defender)) continue;
        u8 list[16];
        const u8 n = board.ListWhiteFiguresAttackingField(f, r, list);
        if (n < 2) continue;
        // The tracked queen must be among them (a second queen does not count); the field is checked to
        // hold the queen, since a stale tracked field would name a square no queen stands on.
        for (int i = 0; i < n; ++i)
            if (list[i] < 64 && list[i] == board.WhiteQueenField && board.Fields[list[i]] == WQUEEN) return true;
    }
    return false;
}
