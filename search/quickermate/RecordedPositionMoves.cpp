/*
 * Looks for one white move that leads to a recorded position and adds it to the caller's set.
 * Boards with too many differing figures are dismissed before any move is made. The remaining ones
 * have their moves ordered and tried on the child slot, each child being judged by a match or
 * forcing test.
 */
#include "search/quickermate/RecordedPositionMoves.h"

#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "search/quickermate/RecordPositionReach.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// The first of the ordered moves after which `reaches` holds for the child; its move word is added.
template <typename Reaches>
bool AddFirstMoveReaching(TChessboard& board, const TMove* moves, u8 count, std::set<u32>& found, Reaches reaches)
{
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (!reaches(child)) continue;
        // The set holds each move once, whatever key the ordering gave it.
        TMove plain = moves[i];
        plain.SortKey = 0;
        found.insert(RecordedMoveWord(plain));
        // True means a move was found, even if the set already held its word.
        return true;
    }
    return false;
}

} // namespace

bool FindWhiteMoveTowardRecordedPosition(TChessboard& board, const TChessboard& reference, const u8* fields, u8 count,
                                          std::set<u32>& moves)
{
    if (!board.PlyStack || !board.IsWhiteToMove()) return false;
    TFieldList<23> white, black;
    if (ListWhiteFieldsDifferingFromRecord(board, reference, fields, count, white) != 0) return false;
    if (ListBlackFieldsDifferingFromRecord(board, reference, fields, count, black) != 0) return false;
    if (white.Count > 1 || black.Count > 1) return false;

    TMove list[MaxMovesPerPosition];
    const u8 n = GenerateWhiteReplies(board, list);
    SortWhiteMovesTowardRecord(board, list, n, reference, fields, count);

    // Black is to move in the child, so the count is even: 4 covers two replies and two further
    // white moves.
    auto forcedInFour = [&](TChessboard& child) {
        return CanForceRecordPosition(child, 4, reference, fields, count, false, true);
    };
    if (white.Count == 0 && black.Count == 0) return AddFirstMoveReaching(board, list, n, moves, forcedInFour);
    auto reachedOrForcedInTwo = [&](TChessboard& child) {
        return MatchesRecordPosition(child, reference, fields, count) ||
               CanForceRecordPosition(child, 2, reference, fields, count, false, true);
    };
    // The whole list is tried for the shorter way first, so a later move that needs two plies wins
    // over an earlier one that needs four.
    if (AddFirstMoveReaching(board, list, n, moves, reachedOrForcedInTwo)) return true;
    return AddFirstMoveReaching(board, list, n, moves, forcedInFour);
}
