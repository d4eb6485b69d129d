// White's safe checks as a move list.
#include "search/probes/SafeWhiteCheckList.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// Passes other figures' moves and castling, whose king distance is 2. A one-square king step
// counts only if it leaves the line between a white slider and the black king: with a rook on e1,
// king on e3 and black king on e8, e3-d3 passes and e3-e4 fails.
bool IsUncoveringKingStep(const TChessboard& board, const TMove& m)
{
    if (board.Fields[m.From] != WKING || KingDistance(m.From, m.To) != 1) return true;
    int dx = 0, dy = 0;
    if (FindWhiteSliderBehindOnBlackKingLine(board, m.From, board.BlackKingSquare(), dx, dy) < 0) return false;
    return !IsMoveAlongDirection(m, dx, dy);
}

// Tests the square moved to, not the checker's, so after an uncovered check it is the figure that
// stepped aside which must not be takeable.
bool IsMovedFigureSafe(const TChessboard& child, int to)
{
    const int f = SquareFile(to), r = SquareRank(to);
    if (KingDistance(child.BlackKingFile, child.BlackKingRank, f, r) <= 1 && !IsFieldAttackedByWhite(child, f, r)) return false;
    u8 taker = 0;
    return !child.FindBlackAttackerOfFieldExceptKing(f, r, &taker);
}

} // namespace

u8 ListSafeWhiteChecks(TChessboard& board, u8 from, TMove* out)
{
    if (!board.PlyStack || board.PliesLeft == 0) return 0;
    if (!board.IsWhiteToMove()) {
        // The pass hands the move to White, so this recurses only once; a null child gives an
        // empty list.
        TChessboard* child = MakeBlackPassChild(board);
        return child ? ListSafeWhiteChecks(*child, from, out) : 0;
    }
    TMove moves[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(moves);
    u8 count = 0;
    for (int i = 0; i < n; ++i) {
        if ((from != 255 && moves[i].From != from) || !IsUncoveringKingStep(board, moves[i])) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        // The maker takes a non-const pointer, so it gets a copy and the list receives the move as
        // generated.
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (RepeatsEarlierPosition(child) || !IsMovedFigureSafe(child, moves[i].To)) continue;
        out[count++] = moves[i];
    }
    return count;
}
