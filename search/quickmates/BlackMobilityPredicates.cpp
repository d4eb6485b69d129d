// Black mobility predicates of the heuristic choice, made on the ply stack's snapshots.
#include "search/quickmates/BlackMobilityPredicates.h"

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/quickmates/SideMoveLists.h"

namespace {

// The king is what separates the last two: NoPawns still examines it, Figures leaves out both king
// and pawns.
enum class TUnits { All, Figures, NoPawns };

bool IsExamined(u8 code, TUnits units)
{
    if (!IsBlackFigure(code)) return false;
    const u8 type = FigureType(code);
    switch (units) {
    case TUnits::All: return true;
    case TUnits::Figures: return type != FT_KING && type != FT_PAWN;
    case TUnits::NoPawns: return type != FT_PAWN;
    }
    return false;
}

// Pseudo-legal moves are written to `moves` first and then filtered in place, so only the entries
// below the returned count are valid. The caller provides room for MaxMovesPerPosition moves.
u8 LegalMovesOf(const TChessboard& board, int sq, TMove* moves)
{
    const u8 n = GenerateBlackFigureMoves(board, sq, moves);
    return KeepLegalBlackMoves(board, moves, n);
}

// Outcome of one unit's moves for a member.
enum class TUnit { Counts, Passed, Endangered };

// The family's scan: `judge` decides a unit outside the pass-out-of-check case; `limit` ends the scan
// once the count reaches it; a second endangered unit ends it too when `endangerStops`.
template <typename Judge>
u8 ScanUnits(TChessboard& board, TUnits units, int limit, bool endangerStops, TFieldList<23>* list, Judge judge)
{
    // The units' moves are made on the ply stack's snapshots, each a ply below the board (below the White pass
    // first when White is to move): without a ply stack there is nowhere to make them, and with no ply left for
    // them the made boards' ply count would go below zero and wrap to a huge count.
    if (board.IsWhiteToMove()) {
        if (!board.PlyStack || board.PliesLeft < 2) return 0;
        // Recurses once at most, since Black is to move in the pass child. With 2 plies left the
        // pass child has 1 and the boards made from it have 0, the least the scan accepts.
        return ScanUnits(MakeWhitePassChild(board), units, limit, endangerStops, list, judge);
    }
    if (!board.PlyStack || board.PliesLeft == 0) return 0;
    const bool passMode = IsInPassMode(board);
    // The checker is read from the board before the pass. Outside pass mode -1 matches no square,
    // and Parent is not touched.
    const int checker = passMode ? board.Parent->WhiteKingChecker : -1;
    u8 count = 0;
    int endangered = 0;
    // Squares go upwards from 0, so with a limit or an endangered stop the count can depend on
    // where the units stand.
    for (int sq = 0; sq < 64 && count < limit; ++sq) {
        if (!IsExamined(board.Fields[sq], units)) continue;
        TUnit outcome;
        if (passMode) {
            TMove moves[MaxMovesPerPosition];
            // In pass mode `judge` is never called and no unit becomes Endangered, so only `limit`
            // can end the scan early.
            outcome = (sq == checker || LegalMovesOf(board, sq, moves) > 0) ? TUnit::Counts : TUnit::Passed;
        } else {
            outcome = judge(board, sq);
        }
        if (outcome == TUnit::Counts) {
            ++count;
            // Fields are added to what the list already holds; it is not emptied here.
            if (list) list->AddUnique((u8)sq);
        } else if (outcome == TUnit::Endangered && endangerStops && ++endangered >= 2) {
            // Units counted so far stay in the result. With limit 3, the outcomes Counts,
            // Endangered, Counts, Endangered return 2, and later squares are not looked at.
            break;
        }
    }
    return count;
}

} // namespace

u8 ListBlackUnitsAvoidingMateInOne(TChessboard& board, u8, TFieldList<23>* list)
{
    // 255 is more than the 64 squares, so the scan is never cut short and the list is complete.
    return ScanUnits(board, TUnits::All, 255, false, list, [](TChessboard& b, int sq) {
        // Also known as HasBlackUnitMoveAvoidingMateInOne: every pseudo-legal move in generation order.
        return HasBlackFigureOnFieldMoveAvoidingMateInOne(b, sq, false) ? TUnit::Counts : TUnit::Passed;
    });
}

u8 HasBlackFigureMoveAvoidingMateInFour(TChessboard& board)
{
    // Limit 1 turns the count into a yes or no: the first figure that qualifies ends the scan.
    return ScanUnits(board, TUnits::Figures, 1, false, nullptr, [](TChessboard& b, int sq) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = LegalMovesOf(b, sq, moves);
        for (int i = 0; i < n; ++i) {
            // Each move needs a fresh copy, because the previous one was made on the same child
            // board.
            TChessboard& child = CopyIntoChildSlot(b);
            TMove m = moves[i];
            const i8 made = child.MakeBlackMove(&m, false);
            if (made == 0) continue;
            // A negative result counts at once, and the mate search is not run on that child.
            if (made < 0 || !HasWhiteMateInFour(child)) return TUnit::Counts;
        }
        return TUnit::Passed;
    });
}

u8 HasBlackFigureSafeMove(TChessboard& board)
{
    return ScanUnits(board, TUnits::Figures, 1, true, nullptr, [](TChessboard& b, int sq) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = LegalMovesOf(b, sq, moves);
        bool endangered = false;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyIntoChildSlot(b);
            TMove m = moves[i];
            const i8 made = child.MakeBlackMove(&m, false);
            if (made == 0) continue;
            // Unlike in the mate-in-four test, a negative result here marks the figure endangered
            // and ends its scan, even if later moves are untried.
            if (made < 0) return TUnit::Endangered;
            // One move that does not hang is enough; hanging moves found earlier for this figure
            // are then forgotten.
            if (!IsLastMovedFigureHanging(child)) return TUnit::Counts;
            endangered = true;
        }
        // A figure without a playable move is Passed, so it does not bring the scan closer to its
        // stop at two.
        return endangered ? TUnit::Endangered : TUnit::Passed;
    });
}

u8 CountBlackUnitsWithSafeMoveAvoidingMateInOne(TChessboard& board)
{
    return ScanUnits(board, TUnits::NoPawns, 3, true, nullptr, [](TChessboard& b, int sq) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = LegalMovesOf(b, sq, moves);
        bool endangered = false;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyIntoChildSlot(b);
            TMove m = moves[i];
            const i8 made = child.MakeBlackMove(&m, false);
            if (made == 0) continue;
            if (made < 0) return TUnit::Endangered;
            // A move that allows mate in one is dropped before the hanging test and does not mark
            // the unit. A unit whose moves all allow mate is therefore Passed, while one mated
            // move and one hanging move make it Endangered.
            if (child.HasWhiteMateInOne()) continue;
            if (!IsLastMovedFigureHanging(child)) return TUnit::Counts;
            endangered = true;
        }
        return endangered ? TUnit::Endangered : TUnit::Passed;
    });
}

u8 CountBlackUnitsWithMoveAvoidingMateInOne(TChessboard& board)
{
    return ScanUnits(board, TUnits::NoPawns, 127, false, nullptr, [](TChessboard& b, int sq) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = LegalMovesOf(b, sq, moves);
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyIntoChildSlot(b);
            TMove m = moves[i];
            const i8 made = child.MakeBlackMove(&m, false);
            if (made == 0) continue;
            if (made < 0 || !child.HasWhiteMateInOne()) return TUnit::Counts;
        }
        return TUnit::Passed;
    });
}

bool HasQuietWhiteMoveThreateningMate(TChessboard& board)
{
    // Three plies are the White move, the Black pass and the mating move: from 3 the child has 2
    // and the passed board 1. White must be to move, which is not tested here.
    if (!board.PlyStack || board.PliesLeft < 3) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = ListWhiteMoves(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        // Only checks are ruled out as not quiet; no test here excludes a capture.
        if (child.BlackKingChecker >= 0) continue;
        if (BlackKingHasFlightSquare(child, child.BlackKingFile, child.BlackKingRank)) continue;
        if (child.IsFieldAttackedByBlack(SquareFile(moves[i].To), SquareRank(moves[i].To))) continue;
        TChessboard* passed = MakeBlackPassChild(child);
        // The mate test comes last, so it runs only for moves that met the other conditions. A
        // null pass board counts as no threat, and the next move is tried.
        if (passed && passed->HasWhiteMateInOne()) return true;
    }
    return false;
}
