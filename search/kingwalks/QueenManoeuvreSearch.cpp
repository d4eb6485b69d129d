// Queen manoeuvre search.
#include "search/kingwalks/QueenManoeuvreSearch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

using TTarget = std::array<u8, 64>;

// One running search: its node count and its poll of the solve's stop every few nodes (nested searches,
// started from the move preparation of one of its nodes, run with a record of their own). Only the fixed
// depth bounds the work; every node is counted, and every 256th asks whether the thread is to leave, so a
// stop lands at once. A stopped search answers false, which no caller reads as a proof.
struct TQueenSearchRun {
    u32 Spent = 0;
    bool Stopped = false;
};
thread_local TQueenSearchRun* ActiveRun = nullptr;
// The nodes of the last search that ended on this thread.
thread_local u32 LastSearchNodes = 0;

bool ShouldLeave(const TChessboard& board)
{
    if (!board.PlyStack) return true;
    if (board.Problem) return IsThreadCalledBack(board);
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    return LoadStopLevel(s) >= 2 || s.OwnStop;
}

// Counts one node; false when the search is to end without a proof.
bool SpendNode(const TChessboard& board)
{
    TQueenSearchRun* run = ActiveRun;
    if (!run) return true;
    if (run->Stopped) return false;
    if ((run->Spent & 255) == 0 && ShouldLeave(board)) {
        run->Stopped = true;
        return false;
    }
    ++run->Spent;
    return true;
}

struct TRunScope {
    TQueenSearchRun Run;
    TQueenSearchRun* Outer;
    TRunScope() : Outer(ActiveRun) { ActiveRun = &Run; }
    ~TRunScope() { ActiveRun = Outer; }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;
};

// Set by a node just before it goes on through one of the two entries (the White node into the search
// for the position after its queen move, the tempo pass into the twin): that call belongs to the
// running search and counts on its record. Any other call, such as one that the move preparation of a
// node starts, is a search of its own.
thread_local bool ContinuesRunningSearch = false;

bool Search(TChessboard& board, u8 depth, TMoveTreeList& replies, const TTarget& target, u8 kingFlag, u8 singleReply, bool kingMovesOnly);

bool MatchesTarget(const TChessboard& board, const TTarget& target) { return std::memcmp(board.Fields, target.data(), 64) == 0; }

bool IsQueenSafe(const TChessboard& board, int q)
{
    const int f = SquareFile(q), r = SquareRank(q);
    const bool covered = KingDistance(board.BlackKingFile, board.BlackKingRank, f, r) > 1 || IsFieldAttackedByWhite(board, f, r);
    u8 attacker = 0;
    return covered && !board.FindBlackAttackerOfFieldExceptKing(f, r, &attacker);
}

int FirstWhiteQueen(const TChessboard& board)
{
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == WQUEEN) return sq;
    return -1;
}

bool TryTempoPass(TChessboard& board, u8 depth, TMoveTreeList& replies)
{
    TChessboard& pass = MakeWhitePassChild(board);
    TTarget passTarget;
    std::memcpy(passTarget.data(), pass.Fields, 64);
    const TMove none{0, 0, 0, 0};
    TMoveTreeList& node = AppendMoveTreeNode(replies, none);
    ContinuesRunningSearch = true;
    if (SearchQueenManoeuvreAgainstKingMoves(pass, (u8)(depth - 1), node, passTarget.data(), 1, 0)) return true;
    RemoveMoveTreeNodes(replies, none);
    return false;
}

bool ChecksIntoTarget(TChessboard& child, const TTarget& target)
{
    if (child.BlackKingChecker < 0) return false;
    TMove evasions[MaxMovesPerPosition];
    if (KeepLegalBlackMoves(child, evasions, child.GenerateBlackCheckEvasions(evasions)) != 1) return false;
    TChessboard& after = CopyIntoChildSlot(child);
    return after.MakeBlackMove(&evasions[0], false) > 0 && MatchesTarget(after, target);
}

bool WhiteNode(TChessboard& board, u8 depth, TMoveTreeList& replies, const TTarget& target, u8 kingFlag, u8 singleReply)
{
    if (MatchesTarget(board, target)) return true;
    if (board.WhiteQueens == 0) return false;
    const int q = FirstWhiteQueen(board);
    if (q < 0) return false;
    if (singleReply && board.PliesLeft >= 2 && board.WhiteKingChecker < 0 && IsQueenSafe(board, q) && TryTempoPass(board, depth, replies))
        return true;
    TMove moves[MaxMovesPerPosition];
    u8 count = board.GenerateWhiteFigureMoves(q, moves);
    if (depth >= 11) {
        i32 proved = 0;
        count = SearchRecursion::PrepareWhiteMoveList(board, count, moves, &proved, nullptr, false, nullptr);
        if (proved != 0) return true;
    }
    for (int i = 0; i < count; ++i) {
        const bool takesQueen = board.Fields[moves[i].To] == BQUEEN;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (takesQueen && IsQueenSafe(child, moves[i].To)) return true;
        if (depth == 1 && ChecksIntoTarget(child, target)) return true;
        TMoveTreeList& node = AppendMoveTreeNode(replies, moves[i]);
        ContinuesRunningSearch = true;
        if (SearchQueenManoeuvreToPosition(child, (u8)(depth - 1), node, target.data(), kingFlag, singleReply)) return true;
        RemoveMoveTreeNodes(replies, moves[i]);
    }
    return false;
}

u8 GenerateReplies(TChessboard& board, TMove* moves, bool kingMovesOnly)
{
    if (!kingMovesOnly) return KeepLegalBlackMoves(board, moves, GenerateBlackReplies(board, moves));
    u8 count = 0;
    if (board.BlackKingChecker >= 0) {
        const u8 all = board.GenerateBlackCheckEvasions(moves);
        for (int i = 0; i < all; ++i)
            if (moves[i].From == board.BlackKingSquare()) moves[count++] = moves[i];
    } else {
        count = board.GenerateBlackKingMoves(board.BlackKingFile, board.BlackKingRank, moves);
    }
    return KeepLegalBlackMoves(board, moves, count);
}

bool IsReplyIgnored(const TChessboard& board, const TMove& r)
{
    if (SquareRank(r.From) == 7 && board.Fields[r.From - 8] == WPAWN) return true;
    if (FigureType(board.Fields[r.From]) != FT_PAWN || board.BlackKingChecker >= 0) return false;
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    return KingDistance(kf, kr, SquareFile(r.From), SquareRank(r.From)) > 2 && KingDistance(kf, kr, SquareFile(r.To), SquareRank(r.To)) > 2;
}

bool IsReplyRefuted(TChessboard& child, u8 depth)
{
    if (child.HasWhiteMateInOne()) return true;
    return depth > 3 && HasWhiteMateWithinThreePlies(child);
}

bool BlackNode(TChessboard& board, u8 depth, TMoveTreeList& replies, const TTarget& target, u8 kingFlag, u8 singleReply,
               bool kingMovesOnly)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateReplies(board, moves, kingMovesOnly);
    const u8 nextSingle = singleReply && n == 1 ? 1 : 0;
    if (n == 0) return true;
    for (int i = 0; i < n; ++i) {
        if (IsReplyIgnored(board, moves[i])) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        // A return to an earlier position of the line within the stipulation, the search root's too: this
        // probe only bars squares of the king's walk, it refutes no first move. Black's castling is judged
        // over the whole line, the move into the search root included: with that move left out, a king that
        // came to e8 by it would read as still able to castle, two equal positions would read as different,
        // and a real return to the position would be missed (a line accepted that only goes round).
        if (child.Problem && RepeatsEarlierPositionOverWholeLine(child, child.Problem->StipulationPlies)) return false;
        if (SearchRecursion::CheckSpecialHeuristics<false>(child, 0) != 0) return false;
        if (IsReplyRefuted(child, depth)) continue;
        const u8 nextKing = kingFlag && child.BlackKingSquare() == moves[i].To ? 1 : 0;
        TMoveTreeList& node = AppendMoveTreeNode(replies, moves[i]);
        if (!Search(child, (u8)(depth - 1), node, target, nextKing, nextSingle, kingMovesOnly)) {
            RemoveMoveTreeNodes(replies, moves[i]);
            return false;
        }
    }
    return true;
}

bool Search(TChessboard& board, u8 depth, TMoveTreeList& replies, const TTarget& target, u8 kingFlag, u8 singleReply, bool kingMovesOnly)
{
    // The depth's parity names the side to move; on a board without plies a move would count them
    // below zero (its child slot would lie outside the ply stack).
    if (!board.PlyStack || depth == 0 || board.PliesLeft == 0) return false;
    if (((depth & 1) != 0) != board.IsWhiteToMove()) return false;
    if (!SpendNode(board)) return false;
    if (depth & 1) return WhiteNode(board, depth, replies, target, kingFlag, singleReply);
    return BlackNode(board, depth, replies, target, kingFlag, singleReply, kingMovesOnly);
}

TTarget CopyTarget(const u8* target)
{
    TTarget copy;
    std::memcpy(copy.data(), target, 64);
    return copy;
}

// A continued call runs on the record of its search; a new search gets a record of its own, and when the
// stop ends it, the tree it leaves proves nothing.
bool ContinueOrStartSearch(TChessboard& board, u8 depth, TMoveTreeList& replies, const u8* target, u8 kingFlag, u8 singleReply,
                           bool kingMovesOnly)
{
    const bool continues = ContinuesRunningSearch && ActiveRun;
    ContinuesRunningSearch = false;
    if (!target) return false;
    if (continues) return Search(board, depth, replies, CopyTarget(target), kingFlag, singleReply, kingMovesOnly);
    TRunScope scope;
    const bool found = Search(board, depth, replies, CopyTarget(target), kingFlag, singleReply, kingMovesOnly);
    LastSearchNodes = scope.Run.Spent;
    if (scope.Run.Stopped) {
        replies.clear();
        return false;
    }
    return found;
}

} // namespace

TMoveTreeList& AppendMoveTreeNode(TMoveTreeList& list, const TMove& move)
{
    list.push_back(TMoveTreeNode{move, {}});
    return list.back().Replies;
}

void RemoveMoveTreeNodes(TMoveTreeList& list, const TMove& move)
{
    // Every node with the move's squares goes (promotions to several figures share them), as the queen
    // return search that starts this search asks; the manoeuvre's own rule names the first one only. A failed
    // line leaves no node of its squares behind either way: the subtree of its move is dropped right after.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Move.From == move.From && list[i].Move.To == move.To) list.erase(list.begin() + (std::ptrdiff_t)i);
}

bool SearchQueenManoeuvreToPosition(TChessboard& board, u8 depth, TMoveTreeList& replies, const u8* target, u8 kingFlag, u8 singleReply)
{
    return ContinueOrStartSearch(board, depth, replies, target, kingFlag, singleReply, false);
}

bool SearchQueenManoeuvreAgainstKingMoves(TChessboard& board, u8 depth, TMoveTreeList& replies, const u8* target, u8 kingFlag,
                                          u8 singleReply)
{
    return ContinueOrStartSearch(board, depth, replies, target, kingFlag, singleReply, true);
}

u32 QueenManoeuvreSearchNodes() { return LastSearchNodes; }
