// The SH_3MOVESTOMATE section and the check on the White king.
#include "search/heuristictests/ThreeMovesToMate.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardmeasures/CheckParryPredicates.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardtests/BlackKingFlights.h"

namespace {

// The kings' distance rule looks at positions with fewer plies left.
constexpr u16 DistanceRulePlies = 15;

// Black units on the eight fields next to the black king.
int BlackUnitsNextToBlackKing(const TChessboard& board)
{
    return CountSquares(StepTargets.King[board.BlackKingSquare()] & BlackFigureSquares(board.Fields));
}

int MenOnBoard(const TChessboard& b)
{
    int men = 2;
    for (int i = 0; i < 10; ++i) men += b.FigureCounts()[i];
    return men;
}

// Step A: at five plies, a black king off the edges with room enough here and one move earlier (the rule asks
// the plies, the king's edge distance, the tracked fields and White's queens and rooks before it).
[[gnu::noinline]] bool IsPrunedByFreeFields(TChessboard& board, int k, int heavy, int e)
{
    int t, tp;
    if (heavy == 1) {
        if (e >= 2) t = 6, tp = 6;
        else if (e == 1 && board.WhiteQueens == 0) t = 7, tp = 6;
        else return false;
    } else {
        if (e >= 2) t = 5, tp = 5;
        else if (e == 1) t = 6, tp = 5;
        else return false;
    }
    // A white pawn from the seventh rank down to the k-th rank below it.
    const int end = std::max(0, 56 - 8 * k);
    if (SquaresWithCode(board.Fields, WPAWN) & ((1ull << 56) - 1) & ~((1ull << end) - 1)) return false;
    if (FreeFieldsOfLiftedBlackKing(board) < t || !board.Parent) return false;
    return FreeFieldsOfLiftedBlackKing(*board.Parent) >= tp;
}

// Step B: the kings too far apart for the moves left, past the kings' arithmetic that the rule asks first
// (`minors` White's bishops and knights).
[[gnu::noinline]] bool IsPrunedByDistance(TChessboard& board, int k, int heavy, int e, int minors)
{
    if (minors > 0 && (heavy > 0 || minors > 2))
        return BlackUnitsNextToBlackKing(board) == 0 && k <= GetMinWhitePawnPromotionDistance(board) && CountBlackUnitsNearBlackKing(board) < 2;
    const TChessboard* x = nullptr;
    if (board.PlyStack) {
        const TSearchStateData& s = board.PlyStack->SearchState.Data;
        if (s.DeepeningNesting != 0 && s.OutermostDeepeningBoard) x = s.OutermostDeepeningBoard->Parent;
    }
    if (x && x->RootPliesLeft <= x->PliesLeft + 5 && MenOnBoard(board) <= 7) return false;
    if (e == 0) {
        if (x && x->PliesLeft + 7 >= x->RootPliesLeft) return false;
        if (CountBlackUnitsNearBlackKing(board) != 0 || IsBlackPawnAboveOnFile(board, board.BlackKingFile, board.BlackKingRank) ||
            CountWhitePawnsNearBlackKingWide(board) != 0)
            return false;
        return board.WhitePawns == 0 || k + 1 < GetMinWhitePawnPromotionDistance(board);
    }
    // The king's room first, which few positions have; the other counts hardly ever fail once it holds.
    return HasRoomForDistanceRule(board) && CountWhitePawnsNearBlackKing(board) <= 1 &&
           (board.WhitePawns == 0 || GetMinWhitePawnPromotionDistance(board) + 3 > k);
}

} // namespace

// The bounds on the king's square come first:
// more than one black unit beside it, or fewer than twelve fields of the ring two steps away that hold no black
// unit (a king next to an edge has at most eleven), leave no room; the two counts are made past them.
bool HasRoomForDistanceRule(const TChessboard& board)
{
    if (IsOnBoard(board.BlackKingFile, board.BlackKingRank)) {
        const int king = board.BlackKingSquare();
        const u64 black = BlackFigureSquares(board.Fields);
        if (CountSquares(StepTargets.King[king] & black) > 1 || CountSquares(StepTargets.KingDistanceTwo[king] & ~black) < 12)
            return false;
    }
    return FreeFieldsOfLiftedBlackKing(board) >= 5 && CountBlackKingFreeFieldsAtDistanceTwo(board, 2) >= 12 &&
           BlackUnitsNextToBlackKing(board) <= 1;
}

bool IsThreeMovesToMateBroken(TChessboard& board)
{
    const int k = (board.PliesLeft + 1) / 2;
    const int heavy = board.WhiteQueens + board.WhiteRooks;
    const int e = board.BlackKingEdgeDistance();
    // The free-field step keeps every king on an edge.
    if (board.PliesLeft == 5 && e != 0 && board.FigureFieldsValid && heavy <= 1 && IsPrunedByFreeFields(board, k, heavy, e)) return true;
    if (board.PliesLeft >= DistanceRulePlies || heavy > 1) return false;
    // The kings' arithmetic before the step's counts and the deepening search's boards: where it fails, every
    // way below ends without a cut.
    const int minors = board.WhiteBishops + board.WhiteKnights;
    const int d = KingDistance(board.WhiteKingFile, board.WhiteKingRank, board.BlackKingFile, board.BlackKingRank);
    if (minors > 0 && (heavy > 0 || minors > 2)) {
        if (board.PliesLeft >= 9 || minors != 1 || k > d - 2 || k > e) return false;
    } else if (e == 0 ? minors + heavy >= 2 || k + 2 > d : k > d + e - 2) {
        return false;
    }
    return IsPrunedByDistance(board, k, heavy, e, minors);
}

bool IsWhiteKingCheckUnanswerable(const TChessboard& board)
{
    return board.WhiteKingChecker >= 0 && !WhiteKingHasFlightSquare(board) && !CanWhiteParryCheckWithoutKingMove(board);
}

TSectionOutcome TestThreeMovesToMate(TSpecialHeuristicsTestContext& c)
{
    // With no ply left there is no White move to count. The board is the position after White's last move,
    // mated or not; the rule's arithmetic (no White move left, the kings apart) would cut a mate that stands on
    // the board and read the mating move as "no mate", a plainly wrong result, so the section keeps it.
    if (c.Board.PliesLeft == 0) return TSectionOutcome::Continue;
    // Both steps leave positions far from the leaves alone, and more than one white queen or rook.
    const TChessboard& b = c.Board;
    const int heavy = b.WhiteQueens + b.WhiteRooks;
    if (b.PliesLeft >= DistanceRulePlies || heavy > 1) return TSectionOutcome::Continue;
    // Minor figures beside a queen or rook, or more than two of them: the distance step cuts such material
    // only below nine plies, and the free-field step only at five.
    const int minors = b.WhiteBishops + b.WhiteKnights;
    if (minors > 0 && (heavy > 0 || minors > 2) && b.PliesLeft >= 9) return TSectionOutcome::Continue;
    return IsThreeMovesToMateBroken(c.Board) ? TSectionOutcome::Prune : TSectionOutcome::Continue;
}

TSectionOutcome TestCheckOnWhiteKing(TSpecialHeuristicsTestContext& c)
{
    return IsWhiteKingCheckUnanswerable(c.Board) ? TSectionOutcome::Prune : TSectionOutcome::Continue;
}
