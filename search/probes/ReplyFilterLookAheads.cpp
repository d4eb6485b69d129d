#include "search/probes/ReplyFilterLookAheads.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/CheckParrying.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

// A pass of the side to move on a copy: one ply less, no check against the other king.
void MakePass(TChessboard& copy, bool whitePasses)
{
    const u8 king = whitePasses ? copy.WhiteKingSquare() : copy.BlackKingSquare();
    --copy.PliesLeft;
    copy.LastMove = TMove{king, king, 0, 0};
    if (copy.PliesLeft < PlyStackSlots) copy.PlyStack->SearchState.Data.PerPlyWord[copy.PliesLeft] = 0;
    if (whitePasses) copy.BlackKingChecker = -1;
    else copy.WhiteKingChecker = -1;
}

bool HasCastlingSetUp(const TChessboard& b)
{
    const bool white = b.Fields[4] == WKING && (b.Fields[0] == WROOK || b.Fields[7] == WROOK);
    const bool black = b.Fields[60] == BKING && (b.Fields[56] == BROOK || b.Fields[63] == BROOK);
    return white || black;
}

} // namespace

bool HasWhiteMateInTwoOrMateThreat(TChessboard& board)
{
    if (board.PliesLeft <= 1 || !board.PlyStack) return false;
    TMove moves[MaxMovesPerPosition];
    const int n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& copy = CopyIntoChildSlot(board);
        if (!copy.MakeWhiteMove(&moves[i])) continue;
        if (copy.BlackKingChecker < 0) {
            TChessboard& passed = CopyIntoChildSlot(copy);
            MakePass(passed, false);
            if (passed.HasWhiteMateInOne()) return true;
            continue;
        }
        TMove replies[MaxMovesPerPosition];
        const int m = copy.GenerateBlackCheckEvasions(replies);
        bool allMated = true;
        for (int k = 0; k < m && allMated; ++k) {
            TChessboard& after = CopyIntoChildSlot(copy);
            const i8 made = after.MakeBlackMove(&replies[k], false);
            if (made == 0) continue;
            allMated = made > 0 && after.HasWhiteMateInOne();
        }
        if (allMated) return true;
    }
    return false;
}

bool HasBlackMateInTwoByMirror(TChessboard& board)
{
    if (!board.PlyStack || HasCastlingSetUp(board)) return false;
    TChessboard& copy = CopyIntoChildSlot(board);
    copy.MirrorAndSwapColours();
    copy.PliesLeft = 3;
    if (!copy.RecomputeFromSquares(true)) return false;
    // The mirrored side to move gets no en-passant capture: the line's last move is not mirrored.
    const u8 king = copy.BlackKingSquare();
    copy.LastMove = TMove{king, king, 0, 0};
    copy.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
    copy.PositionFlags &= (u16)~PF_WRONG_BISHOP_ENDING;
    copy.HeurParams = ComputeHeurParams(copy);
    return HasWhiteMateInTwo(copy);
}

bool HasWhiteMoveAvoidingBlackMateInTwo(TChessboard& board)
{
    // Without a ply stack there are no slots to search in. Answering false would let an unsearched board
    // read as a refutation (a "no mate" verdict nothing proved); true claims nothing against White.
    if (!board.PlyStack) return true;
    TMove moves[MaxMovesPerPosition];
    const int n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& copy = CopyIntoChildSlot(board);
        if (!copy.MakeWhiteMove(&moves[i])) continue;
        if (!HasBlackMateInTwoByMirror(copy)) return true;
    }
    return false;
}

bool HasWhiteMoveStoppingBlackChecks(TChessboard& board)
{
    // No ply stack, no slots to search in: true, so that an unsearched board never reads as a refutation.
    if (!board.PlyStack) return true;
    TMove moves[MaxMovesPerPosition];
    const int n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& copy = CopyIntoChildSlot(board);
        if (!copy.MakeWhiteMove(&moves[i])) continue;
        TMove replies[MaxMovesPerPosition];
        const int m = copy.GenerateBlackMovesWithCastling(replies);
        bool stops = true;
        for (int k = 0; k < m && stops; ++k) {
            TChessboard& after = CopyIntoChildSlot(copy);
            const i8 made = after.MakeBlackMove(&replies[k], false);
            if (made == 0) continue;
            if (made < 0) stops = false;
            else if (after.WhiteKingChecker >= 0 && !CanWhiteParryBlackCheck(after)) stops = false;
        }
        if (stops) return true;
    }
    return false;
}

u8 CountBlackChecksNotAnsweredByCapture(TChessboard& board, bool countAll)
{
    if (!board.PlyStack) return 0;
    if (board.IsWhiteToMove()) {
        if (board.WhiteKingChecker >= 0) return 1;
        if (board.PliesLeft == 0) return 0;
        TChessboard& passed = CopyIntoChildSlot(board);
        MakePass(passed, true);
        return CountBlackChecksNotAnsweredByCapture(passed, countAll);
    }
    TMove replies[MaxMovesPerPosition];
    const int m = board.GenerateBlackMovesWithCastling(replies);
    u8 count = 0;
    for (int k = 0; k < m; ++k) {
        TChessboard& after = CopyIntoChildSlot(board);
        const i8 made = after.MakeBlackMove(&replies[k], false);
        if (made == 0) continue;
        if (made < 0) {
            if (!countAll) return 1;
            ++count;
        }
        const int checker = after.WhiteKingChecker;
        if (checker < 0) continue;
        bool counts = true;
        if (checker < 64) {
            u8 taker = 0;
            const int cf = SquareFile(checker), cr = SquareRank(checker);
            if (board.FindWhiteAttackerOfFieldExceptKing(cf, cr, &taker)) counts = false;
            if (counts && KingDistance(board.WhiteKingSquare(), checker) <= 1 &&
                !FindBlackAttackerOfFieldMarkPinned(board, cf, cr, &taker))
                counts = false;
        }
        if (!counts) continue;
        if (!countAll) return 1;
        ++count;
    }
    return count;
}

bool IsBlackSafeFromShortMate(TChessboard& board, int depth)
{
    if (!board.PlyStack || depth <= 0) return true;
    if (board.IsWhiteToMove()) {
        if (depth == 1) return !ProbeWhiteMovesWithShortSearch(board, 255, 0);
        // The generator lists White's checking moves (castling with check included), so White's moves
        // without check are not among those judged here.
        TMove moves[MaxMovesPerPosition];
        const int n = board.GenerateWhiteMovesWithCastling(moves);
        const int kingBefore = board.BlackKingSquare();
        for (int i = 0; i < n; ++i) {
            TChessboard& copy = CopyIntoChildSlot(board);
            if (!copy.MakeWhiteMove(&moves[i])) continue;
            const int checker = copy.BlackKingChecker;
            // A move that leaves Black out of check, or gives a double check, is searched: passing over a
            // made move without check would call Black safe without looking at it.
            if (checker >= 0 && checker < 64) {
                const int to = moves[i].To;
                u8 taker = 0;
                // A single checker the black king or another black figure simply takes is answered.
                const int cf = SquareFile(checker), cr = SquareRank(checker);
                if (KingDistance(copy.BlackKingSquare(), checker) <= 1 && !IsFieldAttackedByWhite(copy, cf, cr)) continue;
                if (copy.FindBlackAttackerOfFieldExceptKing(cf, cr, &taker)) continue;
                // A check from another figure is answered too when the black king can take the moved figure:
                // T is next to the king and White does not cover it once the king is lifted off the board.
                if (checker != to && KingDistance(kingBefore, to) <= 1) {
                    const int king = copy.BlackKingSquare();
                    copy.Fields[king] = EMPTY;
                    const bool covered = copy.IsFieldAttackedByWhiteByScan(SquareFile(to), SquareRank(to));
                    copy.Fields[king] = BKING;
                    if (!covered) continue;
                }
            }
            if (!IsBlackSafeFromShortMate(copy, depth - 1)) return false;
        }
        return true;
    }
    TMove replies[MaxMovesPerPosition];
    const int m = GenerateFullBlackMoveList(board, replies);
    const bool inCheck = board.BlackKingChecker >= 0;
    if (m == 0) return !inCheck;
    bool anyMade = false;
    for (int k = 0; k < m; ++k) {
        TChessboard& after = CopyIntoChildSlot(board);
        const i8 made = after.MakeBlackMove(&replies[k], false);
        if (made == 0) continue;
        if (made < 0) return true;
        anyMade = true;
        if (IsBlackSafeFromShortMate(after, depth - 1)) return true;
    }
    if (!anyMade) return !inCheck;
    return false;
}
