// Safe checks and single-reply look-aheads.
#include "search/quickmates/SafeCheckLookAheads.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/quickmates/HeuristicShortMates.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

bool CanMove(const TChessboard& b) { return b.PlyStack && b.PliesLeft > 0; }

int FieldEdgeDistance(int square) { return std::min(EdgeDistance[SquareFile(square)], EdgeDistance[SquareRank(square)]); }

// A king step is worth trying only when it leaves an open line to the black king with a white slider of
// the line's kind right behind the king.
bool DoesKingStepUncoverLine(const TChessboard& b, const TMove& move)
{
    const int wf = b.WhiteKingFile, wr = b.WhiteKingRank, kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool straight = wf == kf || wr == kr, diagonal = AbsInt(wf - kf) == AbsInt(wr - kr);
    if (!straight && !diagonal) return false;
    if (!IsLineBetweenEmpty(b.Fields, wf, wr, kf, kr)) return false;
    const int sf = Sign(wf - kf), sr = Sign(wr - kr);
    if (IsMoveAlongDirection(move, sf, sr)) return false;
    for (int x = wf + sf, y = wr + sr; IsOnBoard(x, y); x += sf, y += sr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code == EMPTY) continue;
        return diagonal ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code);
    }
    return false;
}

// After a White move to `to`: Black cannot take the figure there.
bool IsMovedFigureSafe(const TChessboard& child, int to)
{
    const int f = SquareFile(to), r = SquareRank(to);
    if (KingDistance(child.BlackKingFile, child.BlackKingRank, f, r) == 1 && !IsFieldAttackedByWhite(child, f, r)) return false;
    u8 taker = 0;
    return !child.FindBlackAttackerOfFieldExceptKing(f, r, &taker);
}

// The black move trusted as legal, made on the board's child slot.
TChessboard& AfterBlackMove(TChessboard& board, TMove move)
{
    TChessboard& child = CopyIntoChildSlot(board);
    child.MakeBlackMove(&move, true);
    return child;
}

} // namespace

bool HasWhiteSafeCheckingMove(TChessboard& board)
{
    if (!CanMove(board)) return false;
    if (!board.IsWhiteToMove()) {
        if (board.BlackKingChecker >= 0) return false;
        TChessboard& passed = CopyIntoChildSlot(board);
        if (!passed.MakeBlackPassMoveInPlace()) return false;
        return HasWhiteSafeCheckingMove(passed);
    }
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const int count = s.HandedOverMoves ? s.HandedOverCount : 0;
    const u8 king = board.WhiteKingSquare();
    for (int i = 0; i < count; ++i) {
        const TMove m = s.HandedOverMoves[i];
        if (m.From == king && KingDistance(m.From, m.To) == 1 && !DoesKingStepUncoverLine(board, m)) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = m;
        if (!child.MakeWhiteMove(&move) || child.BlackKingChecker < 0) continue;
        if (IsMovedFigureSafe(child, m.To)) return true;
    }
    return false;
}

bool CanWhiteFigureGiveSafeCheckAfterBlackMove(TChessboard& board, u8 field, TMove move)
{
    if (!CanMove(board) || board.IsWhiteToMove() || field > 63) return false;
    TChessboard& child = AfterBlackMove(board, move);
    if (!IsWhiteFigure(child.Fields[field])) return false;
    return CanWhiteFigureGiveSafeCheck(child, field);
}

bool HasWhiteMateInTwoAfterBlackMove(TChessboard& board, TMove move)
{
    if (!CanMove(board) || board.IsWhiteToMove()) return false;
    // The mate within three plies, asked on a copy cut to 3 plies. A copy with fewer plies left is asked for
    // the mate in one only: the two-move search would build its boards in the ply stack's slots of 3 and 2
    // plies, which hold the boards of the line above this one (the slots go by plies left), and overwriting
    // them would corrupt the search that called here. A mate in two from there lies beyond the problem's
    // moves anyway.
    return HasWhiteMateWithinTwoMoves(AfterBlackMove(board, move));
}

bool DoesCheckDriveBlackKingToEdge(TChessboard& board)
{
    if (board.BlackKingChecker < 0 || !CanMove(board)) return false;
    if (board.BlackKingChecker != DoubleCheck && !IsMovedFigureSafe(board, board.BlackKingChecker)) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = KeepLegalBlackMoves(board, moves, board.GenerateBlackCheckEvasions(moves));
    if (count == 0) return true;
    const u8 king = board.BlackKingSquare();
    const int edge = FieldEdgeDistance(king);
    for (int i = 0; i < count; ++i) {
        if (moves[i].From != king) return false;
        if (FieldEdgeDistance(moves[i].To) < edge) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0 || !HasWhiteMateInFourWithHeuristics(child)) return false;
    }
    return true;
}
