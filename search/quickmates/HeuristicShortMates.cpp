/*
 * Answers short mate questions by yes or no and finds the depth at which a target line succeeds.
 * The reply test plays each black move on the ply stack's child slot and asks White's mates from
 * shortest to longest. The depth probes share one deepening loop and differ only in the search
 * they pass to it.
 */
#include "search/quickmates/HeuristicShortMates.h"

#include "core/PlyStack.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/probes/QueenRookWinSearches.h"

bool HasWhiteMateInThreeWithHeuristics(TChessboard& board) { return HasWhiteShortMateVerifyingHeuristics(board, 3); }

bool HasWhiteMateInFourWithHeuristics(TChessboard& board) { return HasWhiteShortMateVerifyingHeuristics(board, 4); }

bool DoAllBlackRepliesAllowMateInThree(TChessboard& board)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, replies);
    TChessboard& reply = *board.PlyStack->ChildSlot(board.PliesLeft);
    for (int i = 0; i < count; ++i) {
        reply = board;
        reply.Parent = &board;
        const i8 made = reply.MakeBlackMove(&replies[i], false);
        // A negative result fails the whole question, while zero only drops this move from the
        // list.
        if (made < 0) return false;
        if (made == 0) continue;
        if (reply.HasWhiteMateInOne()) continue;
        // With one ply or fewer left, no mate longer than the mate in one fits.
        if (reply.PliesLeft <= 1) return false;
        if (HasWhiteMateInTwoClamped(reply)) continue;
        if (!HasWhiteMateInThreeWithHeuristics(reply)) return false;
    }
    return true;
}

namespace {

using TTargetSearch = bool (*)(TChessboard&, u16);

// Depths rise from 1, so the first success is the smallest; `lastSearch` replaces `search` at
// `lastDepth` only.
u16 DeepenTargetLine(TChessboard& board, TMove* move, u16 lastDepth, TTargetSearch search, TTargetSearch lastSearch)
{
    if (!board.PlyStack || board.PlyStack->SearchState.Data.TargetField < 0) return 0;
    for (u16 depth = 1; depth <= lastDepth; ++depth) {
        // The winning move is read from the shared search state straight after the success, before
        // another search can replace it.
        if ((depth == lastDepth ? lastSearch : search)(board, depth)) {
            *move = board.PlyStack->SearchState.Data.ShortWinMove;
            return depth;
        }
    }
    return 0;
}

}  // namespace

u16 FindWhiteTargetLineDepth(TChessboard& board, TMove* move)
{
    return DeepenTargetLine(board, move, 7, FindWhiteTargetWinWithinDepth, FindWhiteTargetWinWithinDepth);
}

u16 FindWhiteTargetLineDepthWatchingBlackPawn(TChessboard& board, TMove* move)
{
    return DeepenTargetLine(board, move, 7, FindWhiteTargetWinWithinDepthPawnAware, FindWhiteTargetWinWithinDepthPawnAware);
}

u16 FindWhiteTargetLineDepthQueenAgainstRook(TChessboard& board, TMove* move)
{
    // The lambda turns the extension search's result into the bool that the loop expects.
    return DeepenTargetLine(board, move, 4, FindWhiteTargetWinWithinDepth,
                            [](TChessboard& b, u16 depth) { return FindWhiteTargetWinWithExtension(b, depth) != 0; });
}
