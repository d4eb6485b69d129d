// Small board tests of the move evaluators.
#include "search/boardtests/EvaluatorBoardTests.h"

#include <algorithm>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/UnblockListTests.h"

namespace {

// Walks n squares starting at the diagonal neighbour of (file, rank), whose own content is not
// looked at; df and dr choose the diagonal.
bool AreDiagonalSquaresEmpty(const TChessboard& board, int file, int rank, int n, int df, int dr)
{
    int f = file + df, r = rank + dr;
    // The neighbour must be on the board even when n is 0, a case in which the loop below tests
    // nothing.
    if (!IsOnBoard(f, r)) return false;
    for (int i = 0; i < n; ++i, f += df, r += dr)
        if (!IsOnBoard(f, r) || board.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// The first figure met from (f, r) stepping (df, dr), or EMPTY at the edge.
u8 FirstFigureFrom(const TChessboard& board, int f, int r, int df, int dr)
{
    for (f += df, r += dr; IsOnBoard(f, r); f += df, r += dr)
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return board.Fields[MakeSquare(f, r)];
    return EMPTY;
}


// The from-square lies on a clear line with the queen, and behind it (away from the queen) the first
// figure is a white slider of that line's kind.
bool IsLineUncoveredOntoQueen(const TChessboard& board, int from, int queen)
{
    const int qf = SquareFile(queen), qr = SquareRank(queen), ff = SquareFile(from), fr = SquareRank(from);
    const int adf = std::abs(ff - qf), adr = std::abs(fr - qr);
    // Straight means exactly one difference is zero, so a from-square equal to the queen's square
    // is neither diagonal nor straight and is turned away.
    const bool diagonal = adf == adr && adf > 0, straight = (adf == 0) != (adr == 0);
    if (!diagonal && !straight) return false;
    const int df = Sign(ff - qf), dr = Sign(fr - qr);
    for (int f = qf + df, r = qr + dr; f != ff || r != fr; f += df, r += dr)
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return false;
    // The search starts one square beyond the from-square. With the queen on d8 and the
    // from-square d4, the squares d7 to d5 must be empty and the slider is looked for on d3, d2
    // and d1.
    const u8 behind = FirstFigureFrom(board, ff, fr, df, dr);
    return diagonal ? IsWhiteDiagonalSlider(behind) : IsWhiteLineSlider(behind);
}

// Adds the moves of one figure to a list that several calls share: `count` runs on from call to
// call, so the capacity test covers all figures together.
void AppendSafeHeavyMoves(const TChessboard& board, int from, int low, int high, TMove* out, u8& count)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = KeepLegalWhiteMoves(board, moves, board.GenerateWhiteFigureMoves(from, moves));
    for (int i = 0; i < n && count < MaxMovesPerPosition; ++i) {
        const int tf = SquareFile(moves[i].To);
        if (tf <= low || tf >= high) continue;
        // The from-square is handed over as well, so that Black's reach is judged with the figure
        // gone from it; otherwise the figure could hide a line running through its old square.
        if (CanBlackReachFieldWithFigureRemoved(board, tf, SquareRank(moves[i].To), from)) continue;
        out[count++] = moves[i];
    }
}

bool IsSkippedForUnblockList(const TChessboard& board, int sq)
{
    // The bound is tested first because it keeps sq + 8 inside the board array. It costs nothing
    // on rank index 6, since no black pawn can stand on the rank above.
    if (sq >= 48 || board.Fields[sq + 8] != BPAWN || !board.PlyStack) return false;
    if (board.PlyStack->SearchState.Data.UnblockCount == 0) return false;
    return IsFieldNextToListedFigure(board, sq + 8);
}

bool IsUnblockListSquare(const TChessboard& board, int sq)
{
    for (u8 listed : board.DontLetFigureUnblock)
        if (listed == sq) return true;
    return false;
}

// Judges a figure whose move generator gave a single move: it is skipped when that move lands on a
// listed square which a black figure other than the king attacks and for which CanBlackPieceMove
// answers no.
bool IsSkippedSingleMove(const TChessboard& board, const TMove& only)
{
    if (!(board.Heur & SH_DONTLETFIGUREUNBLOCK) || !IsUnblockListSquare(board, only.To)) return false;
    const int f = SquareFile(only.To), r = SquareRank(only.To);
    return !board.CanBlackPieceMove(f, r) && board.IsFieldAttackedByBlackExceptKing(f, r);
}

// Follows the pawn's possible paths by recursion through CanBlackPawnReachOrAttackFieldStep. Every
// step goes one rank down and a pawn level with or below the target is refused, so the recursion
// ends after at most seven steps. For a pawn on e5 and the target d3, the empty e4 is tried next,
// and from there d3 is one rank down and one file aside: true.
bool PawnStep(const TChessboard& board, int f, int r, int p, bool ownSquareCounts)
{
    if (p < 0 || p >= 64) return false;
    const int pf = SquareFile(p), pr = SquareRank(p);
    if (ownSquareCounts && pf == f && pr == r) return true;
    // From here on the pawn is above the target rank, so p is at least 8 for a target on the board
    // and p - 8 stays a valid index.
    if (pr <= r) return false;
    if (pr == r + 1 && std::abs(pf - f) == 1) return true;
    // Each square further along the pawn's path is judged by the step, for which the square itself counts.
    const u8 below = board.Fields[p - 8];
    if ((below == EMPTY || below == BPAWN) && CanBlackPawnReachOrAttackFieldStep(board, (i8)f, (i8)r, (i8)(p - 8))) return true;
    // The file tests keep the captures from wrapping round the board edge: p - 9 is one file to
    // the left, p - 7 one file to the right.
    if (pf > 0 && IsWhiteFigure(board.Fields[p - 9]) && CanBlackPawnReachOrAttackFieldStep(board, (i8)f, (i8)r, (i8)(p - 9))) return true;
    if (pf < 7 && IsWhiteFigure(board.Fields[p - 7]) && CanBlackPawnReachOrAttackFieldStep(board, (i8)f, (i8)r, (i8)(p - 7))) return true;
    return false;
}

} // namespace

bool AreDiagonalSquaresEmptyUpRight(const TChessboard& board, i8 file, i8 rank, i8 n) { return AreDiagonalSquaresEmpty(board, file, rank, n, 1, 1); }
bool AreDiagonalSquaresEmptyDownRight(const TChessboard& board, i8 file, i8 rank, i8 n) { return AreDiagonalSquaresEmpty(board, file, rank, n, 1, -1); }
bool AreDiagonalSquaresEmptyUpLeft(const TChessboard& board, i8 file, i8 rank, i8 n) { return AreDiagonalSquaresEmpty(board, file, rank, n, -1, 1); }
bool AreDiagonalSquaresEmptyDownLeft(const TChessboard& board, i8 file, i8 rank, i8 n) { return AreDiagonalSquaresEmpty(board, file, rank, n, -1, -1); }

bool IsBlackQueenAttackedAfterLastMove(const TChessboard& board)
{
    const TMove& last = board.LastMove;
    // A move with a square outside the board cannot be judged, and its squares are used as board
    // positions below.
    if (last.From >= 64 || last.To >= 64) return false;
    for (int q = 0; q < 64; ++q) {
        if (board.Fields[q] != BQUEEN) continue;
        // The figure White just moved attacks the queen from its new field.
        if (CanFigureReachField(board, q, last.To)) return true;
        if (last.From != q && IsLineUncoveredOntoQueen(board, last.From, q)) return true;
    }
    return false;
}

u8 ListSafeWhiteHeavyMovesBetweenFiles(const TChessboard& board, u8 file, TMove* out)
{
    const int kf = board.BlackKingFile;
    // Adjacent or equal files have no file strictly between them, so nothing could be listed.
    if (std::abs(kf - (int)file) < 2 || (board.WhiteQueens == 0 && board.WhiteRooks == 0)) return 0;
    // Both bounds are exclusive: with `file` 3 and the king on file 6, only files 4 and 5 are
    // accepted.
    const int low = std::min<int>(file, kf), high = std::max<int>(file, kf);
    u8 count = 0;
    // When the stored figure squares are valid only those are visited, the queen's and at most two
    // rooks'; a negative entry is passed over. Otherwise the whole board is scanned, again queens
    // before rooks.
    if (board.FigureFieldsValid) {
        if (board.WhiteQueens && board.WhiteQueenField >= 0) AppendSafeHeavyMoves(board, board.WhiteQueenField, low, high, out, count);
        for (int i = 0; i < std::min<int>(board.WhiteRooks, 2); ++i)
            if (board.WhiteRookFields[i] >= 0) AppendSafeHeavyMoves(board, board.WhiteRookFields[i], low, high, out, count);
        return count;
    }
    for (u8 code : {WQUEEN, WROOK})
        for (int sq = 0; sq < 64; ++sq)
            if (board.Fields[sq] == code) AppendSafeHeavyMoves(board, sq, low, high, out, count);
    return count;
}

bool IsBlackFigurePinnedByWhiteFigure(const TChessboard& board, i8 square)
{
    if (square < 0 || square >= 64) return false;
    const int sf = SquareFile(square), sr = SquareRank(square), kf = board.BlackKingFile, kr = board.BlackKingRank;
    const int adf = std::abs(kf - sf), adr = std::abs(kr - sr);
    const bool diagonal = adf == adr && adf > 0, straight = (adf == 0) != (adr == 0);
    if (!diagonal && !straight) return false;
    const u8 pinner = board.Fields[square];
    if (diagonal ? !IsWhiteDiagonalSlider(pinner) : !IsWhiteLineSlider(pinner)) return false;
    // A slider next to the king leaves no square for a pinned figure.
    if (std::max(adf, adr) == 1) return false;
    const int df = Sign(kf - sf), dr = Sign(kr - sr);
    int f = sf + df, r = sr + dr;
    while ((f != kf || r != kr) && board.Fields[MakeSquare(f, r)] == EMPTY) f += df, r += dr;
    // Reaching the king without meeting a figure means a check, not a pin.
    if (f == kf && r == kr) return false;
    const u8 pinned = board.Fields[MakeSquare(f, r)];
    if (!IsBlackFigure(pinned) || FigureType(pinned) == FT_PAWN) return false;
    if (diagonal ? IsBlackDiagonalSlider(pinned) : IsBlackLineSlider(pinned)) return false;
    // The stretch behind the figure must be empty too, as a second figure would shield the king. A
    // bishop on b5 and a king on e8 pin a knight on d7 when c6 is empty; no square is left between
    // d7 and e8 to test.
    for (f += df, r += dr; f != kf || r != kr; f += df, r += dr)
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

u32 CountMobileWhiteFigures(TChessboard& board, u8 unused)
{
    // The count is about White's moves, so with Black to move it is taken in the position after a
    // black pass. Without a ply stack no such position can be made and the answer is 0.
    if (!board.IsWhiteToMove()) {
        // A side in check cannot pass: no figure is counted then.
        TChessboard* child = board.PlyStack ? MakeBlackPassChild(board) : nullptr;
        return child ? CountMobileWhiteFigures(*child, unused) : 0;
    }
    // A last move whose two squares are equal stands for a pass. The parent's checker matters
    // because the pass then ignored a check on the black king.
    const bool passCase = board.Parent && board.LastMove.From == board.LastMove.To && board.Parent->BlackKingChecker >= 0;
    u32 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteFigure(board.Fields[sq])) continue;
        if (IsSkippedForUnblockList(board, sq)) continue;
        // The checking figure counts as mobile without generating its moves, though the unblock
        // test above can still skip it.
        if (passCase && sq == board.Parent->BlackKingChecker) {
            ++count;
            continue;
        }
        TMove moves[MaxMovesPerPosition];
        const u8 n = board.GenerateWhiteFigureMoves(sq, moves);
        // The test looks at the generated count, before the legality filter: a figure with two
        // generated moves of which one is legal is not skipped here.
        if (n == 1 && IsSkippedSingleMove(board, moves[0])) continue;
        // A figure adds 1 however many legal moves it has.
        if (KeepLegalWhiteMoves(board, moves, n) > 0) ++count;
    }
    return count;
}

bool CanBlackPawnReachOrAttackField(const TChessboard& board, i8 file, i8 rank, i8 pawnSquare)
{
    return PawnStep(board, file, rank, pawnSquare, false);
}

// PawnStep comes back here for each square after the first, which is how later squares count as
// reached while the starting square does not in CanBlackPawnReachOrAttackField.
bool CanBlackPawnReachOrAttackFieldStep(const TChessboard& board, i8 file, i8 rank, i8 pawnSquare)
{
    return PawnStep(board, file, rank, pawnSquare, true);
}
