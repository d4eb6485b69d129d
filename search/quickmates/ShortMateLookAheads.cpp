// Short mate and material look-aheads.
#include "search/quickmates/ShortMateLookAheads.h"

#include "search/shortsearches/MateInTwo.h"
#include "core/PlyStack.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/quickmates/MaterialGainSearches.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/quickmates/SideMoveLists.h"

// Two-ply tree over the moves onto one field: each white move is made in the child slot and each
// black reply in the slot below it, so both slots are overwritten on every turn of their loops.
// Three plies are the minimum: with 3 left, the move leaves 2, the reply leaves 1, and that last
// ply is the mating move.
bool HasWhiteMateInTwoByMoveToField(TChessboard& board, int field)
{
    // No white move goes onto a field White holds (the move lister reads the target's code only for captures).
    if (!board.PlyStack || board.PliesLeft < 3 || IsWhiteFigure(board.Fields[field])) return false;
    TMove moves[32];
    const u8 n = board.FigureFieldsValid ? board.ListWhiteMovesToFieldVariant(moves, field) : board.ListWhiteMovesToField(moves, field);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 k = ListBlackMoves(child, replies);
        bool anyReply = false, rejected = false;
        for (int j = 0; j < k && !rejected; ++j) {
            TChessboard& grandchild = CopyIntoChildSlot(child);
            TMove r = replies[j];
            const i8 made = grandchild.MakeBlackMove(&r, false);
            if (made == 0) continue;
            // A negative result means White can no longer mate after this reply. It refutes the
            // white move just as a reply without a mate in one does, and ends the reply loop.
            if (made < 0 || !grandchild.HasWhiteMateInOne()) rejected = true;
            anyReply = true;
        }
        if (rejected) continue;
        // When no reply was legal, the check tells mate from stalemate; a stalemating move is
        // passed over and the next one is tried.
        if (anyReply || child.BlackKingChecker >= 0) return true;  // every reply mated, or mate at once
    }
    return false;
}

bool DoAllBlackRepliesAllowMateInTwo(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 2) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = ListBlackMoves(board, replies);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove r = replies[i];
        const i8 made = child.MakeBlackMove(&r, false);
        if (made == 0) continue;
        if (made < 0) return false;
        any = true;
        bool mate;
        if (child.PliesLeft == 1) {
            mate = child.HasWhiteMateInOne();
        } else if (child.PliesLeft <= 3) {
            mate = HasWhiteMateInTwo(child);
        } else {
            // Deeper boards are cut to three plies so that the question stays a mate in two: from
            // a board with 8 plies the child has 7 and the copy asks with 3. The copy takes over
            // the child's own Parent, so it stands in the child's place in the line and not one
            // step below it.
            TChessboard& capped = CopyIntoChildSlot(child);
            capped.PliesLeft = 3;
            capped.Parent = child.Parent;
            mate = HasWhiteMateInTwo(capped);
        }
        if (!mate) return false;
    }
    if (!any) return board.BlackKingChecker >= 0;
    return true;
}

// Plays exactly one line, the white move and the recapture. True is also the answer when the line
// cannot be set up, so it does not by itself prove that a recapture took place.
bool CanRecaptureAvoidMateInOne(TChessboard& board, int from, int to, int blackFrom)
{
    if (!IsWhiteFigure(board.Fields[from]) || !board.PlyStack || board.PliesLeft < 3) return true;
    TChessboard& child = CopyIntoChildSlot(board);
    TMove w{(u8)from, (u8)to, 0, 0};
    // Ranks count from 0, so 7 is White's last rank and 0 is Black's. A pawn arriving there is
    // tried as a queen only.
    if (board.Fields[from] == WPAWN && SquareRank(to) == 7) w.Promotion = FT_QUEEN;
    if (!child.MakeWhiteMove(&w)) return true;
    TChessboard& grandchild = CopyIntoChildSlot(child);
    TMove b{(u8)blackFrom, (u8)to, 0, 0};
    if (child.Fields[blackFrom] == BPAWN && SquareRank(to) == 0) b.Promotion = FT_QUEEN;
    const i8 made = grandchild.MakeBlackMove(&b, false);
    if (made < 0) return true;
    if (made == 0) return false;
    return !grandchild.HasWhiteMateInOne();
}

bool HasWhiteMoveKeepingBlackKingOnEdge(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft == 0) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = ListWhiteMoves(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        bool free = false;
        for (int df = -1; df <= 1 && !free; ++df)
            for (int dr = -1; dr <= 1 && !free; ++dr) {
                const int f = child.BlackKingFile + df, r = child.BlackKingRank + dr;
                // Only fields with file and rank 1 to 6 count as a way off the edge. For a king on
                // e8 (file 4, rank 7) these are d7, e7 and f7; for one on a8 only b7 is looked at.
                if ((df == 0 && dr == 0) || f < 1 || f > 6 || r < 1 || r > 6) continue;
                if (IsBlackFigure(child.Fields[MakeSquare(f, r)])) continue;
                if (!IsFieldAttackedByWhite(child, f, r)) free = true;
            }
        if (!free) return true;
    }
    return false;
}

// Its address goes into MaterialSearchLeafTest below, so its signature must keep matching that
// slot.
bool IsBlackKingSurroundedWithFiguresImmobile(TChessboard& board)
{
    return CountWhiteFiguresGuardingBlackKingZone(board) >= 3 && HasBlackFigureLegalMove(board) < 1;
}

bool CanWinMaterialAndImmobiliseBlack(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 5) return false;
    auto& slot = board.PlyStack->SearchState.Data.MaterialSearchLeafTest;
    // The leaf test lives in the state shared through the ply stack. The previous one is put back
    // after the search, so that an outer search finds its own test again; an exit added in between
    // must restore it too.
    const auto saved = slot;
    slot = &IsBlackKingSurroundedWithFiguresImmobile;
    // Also known as SearchMaterialGain: three plies, gain threshold 2, nothing won so far.
    const bool won = CanWinMaterialWithinDepth(board, 3, 2, 0);
    slot = saved;
    return won;
}
