// The move-level tests of the special heuristics: after a White move of the ordinary search is made and
// found legal, the heuristics of the first pass may set it aside before Black's replies are searched.
// Setting a move aside only makes the node doubtful in that pass; the last pass runs without them.

#include "search/probes/MoveLevelHeuristicTests.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/probes/MovePreparationPredicates.h"
#include "search/boardtests/FirstMoveCutTests.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/searchstate/MemoCheck.h"

namespace {

constexpr u16 NodeFlagPrepared = 0x2;
constexpr u16 WhiteOfficerLostMark = 0x2000;
constexpr u8 MarkedBlackMove = 0x80;

bool IsOfficer(u8 code) { return code != EMPTY && FigureType(code) > FT_PAWN; }
bool IsBlackOfficer(u8 code) { return IsBlackFigure(code) && IsOfficer(code); }
bool IsWhiteOfficer(u8 code) { return IsWhiteFigure(code) && IsOfficer(code); }
bool IsEdgeLine(int line) { return line == 0 || line == 7; }

// Whether one of the eight squares from `first` on holds `code`: the eight bytes are read as one word, and a
// byte equal to the code becomes a zero byte, which the borrow test finds.
bool HoldsCodeInEightSquares(const TChessboard& b, int first, u8 code)
{
    u64 word;
    std::memcpy(&word, b.Fields + first, sizeof word);
    word ^= 0x0101010101010101ull * code;
    return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}

struct TMoveContext {
    const TChessboard& B;
    TChessboard& C;
    const TSearchStateData& S;
    int From, To;
    int Bkf, Bkr;
    u8 Captured;  // what stood on the to-square before the move
    bool Check;
};

// The lifted-king free fields of the board before the move, kept for the next move of the same node.
// Key: the whole 144-byte record of the board. FreeFieldsOfLiftedBlackKing reads only that record (its
// squares, the king's square, the white counters and the tracked slider fields) and the constant tables:
// nothing through a pointer, no search state, no register; it writes nothing. Equal bytes therefore give
// the same answer, whatever solve or search the board belongs to, and the entry needs no clearing. One
// entry per thread: the moves of one node ask about the same board one after another. The entry is a
// plain record (no destructor), so a thread ends without running any code for it.
// KV_MEMO_CHECK=1 (read once) recomputes every hit and aborts on a different answer.
struct TLiftedFreeFieldsMemo {
    TChessboard Key;
    int Value;
    bool Valid;
};
static_assert(std::is_trivially_destructible_v<TLiftedFreeFieldsMemo>);

thread_local TLiftedFreeFieldsMemo LiftedFreeFieldsMemo;

// On the black king's file when that is an edge file, or on its rank when that is an edge rank.
bool IsOnKingEdgeLine(const TMoveContext& x, int sq)
{
    return (SquareFile(sq) == x.Bkf && IsEdgeLine(x.Bkf)) || (SquareRank(sq) == x.Bkr && IsEdgeLine(x.Bkr));
}

bool CanBlackFigureTakeOn(const TChessboard& b, int sq)
{
    u8 out = 0;
    return b.FindBlackAttackerOfFieldExceptKing(SquareFile(sq), SquareRank(sq), &out);
}

bool IsWhiteAttacking(const TChessboard& b, int sq) { return IsFieldAttackedByWhite(b, SquareFile(sq), SquareRank(sq)); }

// A black pawn on a rank not above `rank`.
bool HasBlackPawnUpToRank(const TChessboard& b, int rank)
{
    for (int sq = 0; sq < 8 * (rank + 1) && sq < 64; ++sq)
        if (b.Fields[sq] == BPAWN) return true;
    return false;
}

// The capture check of the sweeping rook: a black officer taken where it stays safe frees the rook.
void SweepingRookCaptureCheck(const TMoveContext& x)
{
    if (!IsBlackOfficer(x.Captured)) return;
    const TMove& black = x.B.LastMove;
    const bool landing = SquareRank(x.To) != 0 || (x.B.Parent && black.To != x.To) || black.PromotionType() == 0;
    if (!landing || !BlackKingHasFlightSquare(x.C, x.Bkf, x.Bkr)) return;
    const bool safe = KingDistance(SquareFile(x.To), SquareRank(x.To), x.Bkf, x.Bkr) > 1 || IsWhiteAttacking(x.C, x.To);
    if (!safe || CanBlackFigureTakeOn(x.C, x.To)) return;
    x.C.Heur &= ~(u32)SH_SWEEPINGWHITEROOK;
}

bool SweepingRookSetsAside(const TMoveContext& x)
{
    const bool nested = x.S.DeepeningNesting != 0;
    const bool tested = x.B.Fields[x.From] == WROOK && SquareRank(x.To) != 0 && !(nested && !IsOnKingEdgeLine(x, x.From)) &&
                        !(SquareRank(x.From) != 0 && !IsOnKingEdgeLine(x, x.From) && IsOnKingEdgeLine(x, x.To)) && !x.Check &&
                        FindPinnedBlackFigureOnLastMoveRank(x.C, x.To) < 0;
    if (tested) {
        if (x.Captured == EMPTY &&
            (SquareRank(x.To) != x.Bkr || StaticExchangeOfLastMove(x.C) || !nested || !TestMateThreatAfterBlackPass(x.C)) &&
            HasBlackPawnUpToRank(x.C, SquareRank(x.To)))
            return true;
        if (CanBlackFigureTakeOn(x.C, x.To)) return true;
        if (KingDistance(SquareFile(x.To), SquareRank(x.To), x.Bkf, x.Bkr) == 1 && !IsWhiteAttacking(x.C, x.To)) return true;
        if (x.Captured == BPAWN && HasBlackPawnUpToRank(x.C, 1)) {
            // The pass is made on a copy of the test's own: the ply-stack slot below the child may hold a
            // board that a caller still reads (the window's test of a shown line).
            TChessboard copy = x.C;
            copy.Parent = &x.C;
            if (copy.MakeBlackPassMoveInPlace() && !copy.HasWhiteMateInOne()) return true;
        }
    }
    SweepingRookCaptureCheck(x);
    return false;
}

// White took Black's last queen, or White's previous move took one and Black answered with a check.
bool IsQueenCaptureException(const TMoveContext& x)
{
    if (x.C.WhiteQueens == 0 || x.C.BlackQueens != 0) return false;
    if (FigureType(x.Captured) == FT_QUEEN && IsBlackFigure(x.Captured)) return true;
    const TChessboard* previous = x.B.Parent;
    if (x.B.WhiteKingChecker < 0 || !previous || !previous->Parent) return false;
    return previous->Parent->Fields[previous->LastMove.To] == BQUEEN;
}

// The allowance k of free squares: base n, the material raises and the move's own additions.
int SurroundAllowance(const TMoveContext& x, int n)
{
    const TChessboard& c = x.C;
    const bool alone = (c.NodeFlags & NF_BLACK_KING_ALONE) != 0;
    if (c.WhiteQueens >= 2 || alone) {
        ++n;
    } else if (c.WhiteRooks > 0 && c.BlackKingEdgeDistance() == 0) {
        const bool pawnHigh = HoldsCodeInEightSquares(c, 48, WPAWN) || HoldsCodeInEightSquares(c, 56, WPAWN);
        if (c.WhiteQueens > 0 || pawnHigh) ++n;
    }
    if (c.WhiteQueens > 2 && WhiteOfficers(c) < 5) ++n;
    if (x.B.Fields[x.From] == WPAWN && x.C.Fields[x.To] == WQUEEN) ++n;
    if (IsBlackOfficer(x.Captured)) ++n;
    return n;
}

bool PreparedNodeSetsAside(const TMoveContext& x, int k)
{
    TChessboard& c = x.C;
    if (c.WhiteQueens > 0 || c.WhiteRooks > 0) {
        const int near = KingDistance(c.WhiteKingFile, c.WhiteKingRank, x.Bkf, x.Bkr) < 4 ? 1 : 0;
        if (WhiteOfficers(c) + near > 2) return HasBlackKingMoreFlightSquaresEdgeOnce(c, (u8)k);
    }
    return HasBlackKingMoreFlightSquaresThan(c, (u8)k);
}

// A white rook cuts the king off at a crossing of its lines with the king's: 1 the move passes, 2 it
// goes on to the final check, 0 no such rook.
int RookCutOff(const TMoveContext& x)
{
    const TChessboard& c = x.C;
    int rooks[10];
    int count = 0;
    if (c.FigureFieldsValid) {
        for (int i = 0; i < 2 && i < c.WhiteRooks; ++i)
            if (c.WhiteRookFields[i] >= 0 && c.WhiteRookFields[i] < 64) rooks[count++] = c.WhiteRookFields[i];
    } else {
        for (int sq = 0; sq < 64 && count < 10; ++sq)
            if (c.Fields[sq] == WROOK) rooks[count++] = sq;
    }
    const auto clearBetween = [&](int f0, int r0, int f1, int r1) {
        const int df = f1 > f0 ? 1 : f1 < f0 ? -1 : 0, dr = r1 > r0 ? 1 : r1 < r0 ? -1 : 0;
        for (int f = f0 + df, r = r0 + dr; f != f1 || r != r1; f += df, r += dr)
            if (c.Fields[MakeSquare(f, r)] != EMPTY) return false;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const int rf = SquareFile(rooks[i]), rr = SquareRank(rooks[i]);
        const int crossings[2][2] = {{rf, x.Bkr}, {x.Bkf, rr}};
        for (const auto& cr : crossings) {
            const int field = MakeSquare(cr[0], cr[1]);
            if (field == rooks[i] || field == MakeSquare(x.Bkf, x.Bkr) || IsWhiteFigure(c.Fields[field])) continue;
            if (!clearBetween(rf, rr, cr[0], cr[1]) || !clearBetween(cr[0], cr[1], x.Bkf, x.Bkr)) continue;
            if (c.IsFieldAttackedByBlack(cr[0], cr[1])) continue;
            return HasBlackKingCentralFlightSquare(c) == 0 ? 1 : 2;
        }
    }
    return 0;
}

bool SurroundedKingSetsAside(const TMoveContext& x)
{
    TChessboard& c = x.C;
    if (x.S.SurroundedKingStrict) return HasBlackKingMoreFlightSquaresEdgeOnce(c, 2);
    if (!x.Check) {
        const int n = ((c.Heur & SH_SAVEQUEENROOK) && WhiteOfficers(c) == 1) ? 3 : 2;
        int k = SurroundAllowance(x, n);
        if (c.NodeFlags & NodeFlagPrepared) return PreparedNodeSetsAside(x, k);
        if (BlackOfficers(c) == 0 && WhiteOfficers(c) > 2) k += x.Captured == BPAWN ? 2 : 1;
        // The classification never exceeds the open neighbours: with no more of them than the allowance the move
        // passes as it would.
        if (!MayBlackKingFlightsExceed(c, k)) return false;
        const int lines = c.WhiteQueens + (c.WhiteRooks > 0 ? 1 : 0);
        const u8 g = (lines >= 2 || (lines == 1 && HoldsCodeInEightSquares(c, 48, WPAWN) && HasSafeWhitePromotionField(c))) ? 1 : 0;
        const int flights = ClassifyBlackKingFlightSquares(c, (u8)k, g);
        if (flights <= k || IsQueenCaptureException(x)) return false;
        if (k < 3 && flights - k < 2 && c.WhiteRooks > 0 && c.BlackKingEdgeDistance() == 1 && RookCutOff(x) == 1) return false;
        // The free fields around the lifted king of the board before the move: on the board, the same count
        // from White's attacks on the king's neighbours alone, without a lifted copy.
        const int before = IsOnBoard(x.B.BlackKingFile, x.B.BlackKingRank) ? MemoisedFreeFieldsOfLiftedBlackKing(x.B)
                                                                             : CountBlackKingFreeFieldsAround(x.B, x.B.BlackKingFile, x.B.BlackKingRank);
        if (flights < before) return false;
        if (c.WhiteQueens > 0 && c.BlackKingEdgeDistance() < 2 && CanWhiteCaptureUndefendedFigureNearBlackKing(c) &&
            ClassifyBlackKingFlightSquaresAlt(c, (u8)k, g) <= k)
            return false;
        return true;
    }
    if (c.BlackKingChecker == 64) return false;
    const int k = SurroundAllowance(x, 3);
    if (c.NodeFlags & NodeFlagPrepared) return PreparedNodeSetsAside(x, k);
    if (!MayBlackKingFlightsExceed(c, k)) return false;
    const int flights = ClassifyBlackKingFlightSquares(c, (u8)k, 254);
    if (flights <= k || IsQueenCaptureException(x)) return false;
    const int checker = c.BlackKingChecker;
    if (checker < 0 || checker > 63 || c.Fields[checker] != WQUEEN) return true;
    const TChessboard* previous = x.B.Parent;
    if (checker == x.To && SquareRank(x.From) == 7 && previous && previous->LastMove.PromotionType() == FT_QUEEN) return false;
    return WhiteOfficers(c) + (c.BlackKingEdgeDistance() == 0 ? 1 : 0) < 4;
}

bool MainDiagonalSetsAside(const TMoveContext& x)
{
    if (x.B.Fields[x.From] != WBISHOP) return false;
    const auto onDiagonal = [&](int sq) { return std::abs(SquareFile(sq) - x.Bkf) == std::abs(SquareRank(sq) - x.Bkr); };
    return onDiagonal(x.From) && !onDiagonal(x.To);
}

// Black's last move was marked: the unblock list and the promoted figures. The SH_ bit that sets the
// move aside, or 0.
u32 MarkedBlackMoveSetsAside(const TMoveContext& x)
{
    TChessboard& c = x.C;
    const TMove& black = x.B.LastMove;
    if (x.S.PromotedFiguresStrict) {
        if (c.Heur & SH_DONTLETFIGUREUNBLOCK) {
            // The recorded count may not exceed the eight places of the board's list.
            const int n = x.S.UnblockCount < 8 ? x.S.UnblockCount : 8;
            for (int i = 0; i < n; ++i)
                if (c.DontLetFigureUnblock[i] != NoSquare && c.DontLetFigureUnblock[i] != x.S.UnblockRootFields[i])
                    return SH_DONTLETFIGUREUNBLOCK;
        }
        if ((c.PositionFlags & PF_BLACK_PROMOTIONS_MASK) != 0 && black.To < 64 && black.From < 64) {
            const u8 mover = x.B.Fields[black.To];
            const bool pawnMove = x.B.Parent && x.B.Parent->Fields[black.From] == BPAWN;
            if ((c.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && mover == BQUEEN && !pawnMove && x.To != black.To) {
                // The black queens of the position the solve started from, as the start-position check
                // counted them: a continuation search starts from a later position than the problem's board.
                const bool startHadQueen = c.Problem && c.Problem->StartMaterial[9] > 0;
                if (!startHadQueen || TraceFigureToBlackPawnOrigin(x.B, black.To)) return SH_DONTLETPROMOTEDQUEENMOVE;
            }
            if ((c.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && mover != BKING && mover != BPAWN && !pawnMove && x.To != black.To &&
                TraceFigureToBlackPawnOrigin(x.B, black.To))
                return SH_DONTLETPROMOTEDFIGUREMOVE;
        }
    }
    if ((c.Heur & SH_DONTLOSEANYFIGURES) && x.B.Parent && black.To < 64 && IsWhiteOfficer(x.B.Parent->Fields[black.To]))
        c.PositionFlags |= WhiteOfficerLostMark;
    return 0;
}

} // namespace

int MemoisedFreeFieldsOfLiftedBlackKing(const TChessboard& board)
{
    TLiftedFreeFieldsMemo& memo = LiftedFreeFieldsMemo;
    if (memo.Valid && std::memcmp(&memo.Key, &board, sizeof board) == 0) {
        if (IsMemoCheckOn() && FreeFieldsOfLiftedBlackKing(board) != memo.Value) std::abort();
        return memo.Value;
    }
    const int value = FreeFieldsOfLiftedBlackKing(board);
    std::memcpy(&memo.Key, &board, sizeof board);
    memo.Value = value;
    memo.Valid = true;
    return value;
}

// Without the core node's entry condition (pass stage 1 and a bit of the mask): each test runs whenever its
// own heuristic is set.
bool PassesMoveLevelHeuristicTestsInAnyPass(const TChessboard& board, TChessboard& child, u32* reasonBit)
{
    const u32 heur = child.Heur;
    // A child without a ply stack (a board tested on its own) has none of the settings the tests read, and a
    // move whose squares lie off the board (a pass) has no figure to test: reading either would go past valid
    // data, so such a move passes.
    if (!child.PlyStack) return true;
    const int from = child.LastMove.From, to = child.LastMove.To;
    if (from > 63 || to > 63) return true;
    const TMoveContext x{board,
                         child,
                         child.PlyStack->SearchState.Data,
                         from,
                         to,
                         child.BlackKingFile,
                         child.BlackKingRank,
                         board.Fields[to],
                         child.BlackKingChecker >= 0};
    const auto setAside = [&](u32 bit) {
        if (reasonBit) *reasonBit = bit;
        return false;
    };
    // The material after the move decides, as in the first-move cut of the same heuristic: a move that takes
    // Black's last officer is not tested, and the child keeps the heuristic.
    if ((heur & SH_SWEEPINGWHITEROOK) && (BlackOfficers(child) > 0 || WhiteOfficers(child) == 0) && SweepingRookSetsAside(x))
        return setAside(SH_SWEEPINGWHITEROOK);
    if ((heur & SH_ASSERTBLACKKINGSURROUNDED) && (!(heur & SH_FINDFORCEDMATE) || !x.S.CustomThreatLevel) &&
        SurroundedKingSetsAside(x))
        return setAside(SH_ASSERTBLACKKINGSURROUNDED);
    if ((heur & SH_KEEPKINGONTHEEDGE) && (heur & SH_DONTLEAVEMAINDIAGONAL) && x.S.KeepKingOnTheEdgeStrict && MainDiagonalSetsAside(x))
        return setAside(SH_DONTLEAVEMAINDIAGONAL);
    if (board.LastMove.Promotion & MarkedBlackMove)
        if (const u32 bit = MarkedBlackMoveSetsAside(x)) return setAside(bit);
    return true;
}
