/*
 * Answers yes-or-no and counting questions about one position: queen captures that Black cannot
 * answer, lines a white unit can open, and how crowded the surroundings of the black king are. The
 * two queen-capture functions differ only in the queens they hand to a shared template, which asks
 * CanBlackReachFieldWithFigureRemoved whether Black could take back. Several counts share one
 * rectangle around the black king, cut off at the board's edge. Questions that need a unit lifted
 * work on a copy, and the two history questions walk up the Parent chain reading last moves.
 */
#include "search/boardtests/PositionTestPredicates.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "search/boardtests/OffLineMoves.h"

namespace {

struct TBlock {
    int FileLo, FileHi, RankLo, RankHi;
};

// Both ends of each range are clamped, so the block never becomes empty. With rank limits 1 to 6,
// three ranks below and one above, a king on rank 7 gives ranks 4 to 6, and a king on rank 0 gives
// rank 1 alone.
TBlock BlockAroundBlackKing(const TChessboard& b, int files, int below, int above, int rankMin, int rankMax)
{
    auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
    return {clamp(b.BlackKingFile - files, 0, 7), clamp(b.BlackKingFile + files, 0, 7), clamp(b.BlackKingRank - below, rankMin, rankMax),
            clamp(b.BlackKingRank + above, rankMin, rankMax)};
}

u8 CountWhitePawnsInBlock(const TChessboard& b, const TBlock& w)
{
    u8 count = 0;
    for (int f = w.FileLo; f <= w.FileHi; ++f)
        for (int r = w.RankLo; r <= w.RankHi; ++r)
            if (b.Fields[MakeSquare(f, r)] == WPAWN) ++count;
    return count;
}

// The queen on q may take on s as far as a pin to the white king goes: unpinned, or s on the line
// through the king and the queen.
bool MayQueenTakeDespitePin(const TChessboard& b, int q, int s)
{
    const int qf = SquareFile(q), qr = SquareRank(q), kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (!AreOnOneLine(qf, qr, kf, kr) || (qf == kf && qr == kr)) return true;
    // When the square behind the queen, seen from the king, is off the board, no pinning figure
    // can stand there, so the pin question is not asked.
    const int beyondF = qf + Sign(qf - kf), beyondR = qr + Sign(qr - kr);
    if (!IsOnBoard(beyondF, beyondR) || !b.IsPinnedToWhiteKing(qf, qr)) return true;
    // Compares the two directions by cross-multiplying, which needs no division when the files are
    // equal. With the king on (0,0) and the queen on (2,2), a target on (4,4) gives 4*2 == 4*2 and
    // passes, while (2,4) gives 2*2 against 4*2 and fails.
    return (SquareFile(s) - kf) * (qr - kr) == (SquareRank(s) - kr) * (qf - kf);
}

bool HasFreeLine(const TChessboard& b, int from, int to)
{
    return IsLineBetweenEmpty(b.Fields, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to));
}

// The visitor passed to forEachQueen returns true once a queen qualifies, so a caller that offers
// several queens must stop there.
template <typename Queens>
u8 FindSafeQueenCapture(const TChessboard& b, Queens forEachQueen)
{
    const int checker = b.WhiteKingChecker;
    if (checker >= 0) {
        if (checker >= 64) return NoSquare;
        u8 found = NoSquare;
        forEachQueen([&](int q) {
            // In check, the checker is the only target considered, and the queen must also have a
            // free line to the black king from where it stands now.
            if (!HasFreeLine(b, q, b.BlackKingSquare()) || !HasFreeLine(b, q, checker) || !MayQueenTakeDespitePin(b, q, checker)) return false;
            if (CanBlackReachFieldWithFigureRemoved(b, SquareFile(checker), SquareRank(checker), q)) return false;
            found = (u8)checker;
            return true;
        });
        return found;
    }
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            int s = -1;
            for (int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy; IsOnBoard(x, y); x += dx, y += dy)
                if (b.Fields[MakeSquare(x, y)] != EMPTY) {
                    s = MakeSquare(x, y);
                    break;
                }
            // Only the first unit on each ray from the black king is a candidate; an empty ray or
            // a white unit rules the direction out.
            if (s < 0 || IsWhiteFigure(b.Fields[s])) continue;
            bool found = false;
            forEachQueen([&](int q) {
                if (!HasFreeLine(b, q, s) || !MayQueenTakeDespitePin(b, q, s)) return false;
                if (CanBlackReachFieldWithFigureRemoved(b, SquareFile(s), SquareRank(s), q)) return false;
                return found = true;
            });
            if (found) return (u8)s;
        }
    return NoSquare;
}

} // namespace

u8 GetOriginalFieldOfFigure(const TChessboard& board, int field)
{
    int f = field;
    // Each matching move replaces the square by its origin. For a figure on 35, a last move from
    // 27 to 35 gives 27, and an earlier one from 11 to 27 gives 11. The topmost board's own
    // LastMove is not read.
    for (const TChessboard* b = &board; b->Parent; b = b->Parent)
        if (b->LastMove.To == f) f = b->LastMove.From;
    return (u8)f;
}

u8 CountBlackFiguresInBlackKingSquare(const TChessboard& b, int field)
{
    const TBlock w = BlockAroundBlackKing(b, 2, 2, 2, 0, 7);
    u8 count = 0;
    for (int f = w.FileLo; f <= w.FileHi; ++f)
        for (int r = w.RankLo; r <= w.RankHi; ++r) {
            const int sq = MakeSquare(f, r);
            // Relies on the order of the figure codes: every code up to BPAWN is passed over.
            if (b.Fields[sq] <= BPAWN) continue;
            if (sq == field && IsFieldAttackedByWhite(b, f, r)) continue;
            ++count;
        }
    return count;
}

u8 FindSafeWhiteQueenCapture(const TChessboard& b)
{
    if (b.WhiteQueens == 0 || b.WhiteQueenField < 0 || b.WhiteQueenField > 63) return NoSquare;
    return FindSafeQueenCapture(b, [&](auto visit) { visit((int)b.WhiteQueenField); });
}

u8 FindSafeWhiteQueenCaptureAllQueens(const TChessboard& b)
{
    return FindSafeQueenCapture(b, [&](auto visit) {
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == WQUEEN && visit(sq)) return;
    });
}

bool CanWhiteUnmaskLineToField(const TChessboard& b, int field)
{
    const int ff = SquareFile(field), fr = SquareRank(field);
    // The slider on x opens its line of the given kind to the field by one white unit stepping off it.
    auto unmasks = [&](int x, bool straight, bool diagonal) {
        if (x < 0 || x > 63 || x == field) return false;
        const int xf = SquareFile(x), xr = SquareRank(x);
        const bool sharesStraight = xf == ff || xr == fr, sharesDiagonal = AbsInt(xf - ff) == AbsInt(xr - fr);
        if (!((straight && sharesStraight) || (diagonal && sharesDiagonal))) return false;
        const int sx = Sign(xf - ff), sy = Sign(xr - fr);
        int blocker = -1;
        // Walks from the field towards the slider and needs exactly one unit in between. A second
        // one fails the test, and none means the line is already open, so there is nothing to
        // unmask.
        for (int f = ff + sx, r = fr + sy; f != xf || r != xr; f += sx, r += sy) {
            if (b.Fields[MakeSquare(f, r)] == EMPTY) continue;
            if (blocker >= 0) return false;
            blocker = MakeSquare(f, r);
        }
        return blocker >= 0 && IsWhiteFigure(b.Fields[blocker]) &&
               CanWhiteFigureMoveOffLine(b, SquareFile(blocker), SquareRank(blocker), sx, sy);
    };
    // The tracked squares may be used only while FigureFieldsValid holds; otherwise the scan below
    // finds the sliders on the board itself.
    if (b.FigureFieldsValid) {
        if (b.WhiteBishops + b.WhiteRooks + b.WhiteQueens == 0) return false;
        for (int i = 0; i < b.WhiteBishops && i < 2; ++i)
            if (unmasks(b.WhiteBishopFields[i], false, true)) return true;
        for (int i = 0; i < b.WhiteRooks && i < 2; ++i)
            if (unmasks(b.WhiteRookFields[i], true, false)) return true;
        return b.WhiteQueens > 0 && unmasks(b.WhiteQueenField, true, true);
    }
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        // Movement is read from bits of the code, so a unit with both bits is tried on straight
        // lines and diagonals. The knight has to be excluded separately from the bishop bit.
        if (IsWhiteFigure(code) && unmasks(sq, (code & FT_ROOK) != 0, (code & FT_BISHOP) != 0 && FigureType(code) != FT_KNIGHT)) return true;
    }
    return false;
}

bool DidWhitePromoteToQueenRecently(const TChessboard& b)
{
    if (b.WhiteQueens == 0) return false;
    if (b.PlyStack && b.PlyStack->SearchState.Data.bCanWhitePromoteSafely) return false;
    const TChessboard* looked = b.Parent;
    for (int k = 0; k < 3; ++k) {
        if (!looked) return false;
        if (looked->LastMove.PromotionType() == FT_QUEEN) return true;
        // Two links at a time keeps to boards with the same side to move; a chain that ends early
        // gives false.
        looked = looked->Parent ? looked->Parent->Parent : nullptr;
    }
    return false;
}

int CountBlackUnitsNearBlackKing(const TChessboard& b)
{
    // On the board the block is the king's square with every square up to two king steps from it.
    if (IsOnBoard(b.BlackKingFile, b.BlackKingRank)) {
        const int king = b.BlackKingSquare();
        const u64 block = 1ull << king | StepTargets.King[king] | StepTargets.KingDistanceTwo[king];
        // The mask includes the king's own square, hence the one subtracted.
        return CountSquares(block & BlackFigureSquares(b.Fields)) - 1;
    }
    const TBlock w = BlockAroundBlackKing(b, 2, 2, 2, 0, 7);
    int count = 0;
    for (int f = w.FileLo; f <= w.FileHi; ++f)
        for (int r = w.RankLo; r <= w.RankHi; ++r)
            if (IsBlackFigure(b.Fields[MakeSquare(f, r)])) ++count;
    return count - 1;
}

u8 CountWhitePawnsNearBlackKingWide(const TChessboard& b) { return CountWhitePawnsInBlock(b, BlockAroundBlackKing(b, 3, 3, 1, 1, 6)); }

u8 CountWhitePawnsNearBlackKing(const TChessboard& b) { return CountWhitePawnsInBlock(b, BlockAroundBlackKing(b, 2, 2, 1, 1, 6)); }

u8 CountBlackKingFreeFieldsAtDistanceTwo(const TChessboard& board, u8)
{
    TChessboard lifted = board;
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    // With the king still in place it would shield the squares behind it: for a rook on e1 and a
    // king on e5, e7 counts as attacked only once e5 is empty.
    lifted.Fields[MakeSquare(kf, kr)] = EMPTY;
    if (IsOnBoard(kf, kr))
        return (u8)CountSquares(StepTargets.KingDistanceTwo[MakeSquare(kf, kr)] & ~BlackFigureSquares(lifted.Fields) &
                                 ~WhiteAttackedSquares(lifted));
    u8 count = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int x = kf + df, y = kr + dr;
            if ((AbsInt(df) != 2 && AbsInt(dr) != 2) || !IsOnBoard(x, y) || IsBlackFigure(lifted.Fields[MakeSquare(x, y)])) continue;
            if (!IsFieldAttackedByWhite(lifted, x, y)) ++count;
        }
    return count;
}

bool CanBlackReachFieldWithFigureRemoved(const TChessboard& b, int file, int rank, int liftedField)
{
    // The figure is lifted as a capture would take it (its counter down, a first tracked white figure
    // replaced by the second), but on a copy. Lifted on the board itself and put back, a white figure that
    // was the first of two tracked ones would come back as the second: the board would not be restored as
    // it was, and the tests after this one would take its figures in another order.
    TChessboard lifted = b;
    TRemovedFigure removed(&lifted, (u8)liftedField);
    // The king is asked separately because the attacker search below leaves it out. It can take
    // only where White does not guard, judged with the figure already lifted, so a guard along the
    // line it vacated counts too.
    if (KingDistance(MakeSquare(file, rank), lifted.BlackKingSquare()) <= 1 && !IsFieldAttackedByWhite(lifted, file, rank))
        return true;
    u8 attacker = 0;
    return lifted.FindBlackAttackerOfFieldExceptKing(file, rank, &attacker);
}
