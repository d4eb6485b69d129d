// The forced-line classification and the doubtful-position analysis of the choice of special heuristics.
#include "search/predicates/PositionPredicateServices.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/nodes/FullMoveLists.h"
#include "search/heuristicchoice/HeuristicParams.h"
#include "search/nodes/SolveStatePolling.h"
#include "search/predicates/FindForcedMateSliderHelpers.h"
#include "search/predicates/UnblockTrials.h"
#include "search/probes/LineOfPlayTracing.h"

namespace {

// Black, to move, has exactly one legal reply. A reply after which White can no longer mate is a
// defence like any other.
bool HasSingleLegalBlackReply(TChessboard& board)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(board, replies);
    int legal = 0;
    for (int i = 0; i < n && legal < 2; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove reply = replies[i];
        if (child.MakeBlackMove(&reply, false) != 0) ++legal;
    }
    return legal == 1;
}

bool IsBlackOfficerCode(u8 code) { return code == BQUEEN || code == BROOK || code == BBISHOP || code == BKNIGHT; }

bool IsListedForUnblock(const TChessboard& board, int square)
{
    for (const u8 listed : board.DontLetFigureUnblock)
        if (listed == square) return true;
    return false;
}

// The first black officer beside the black king that cannot move and is not watched yet; -1 when none.
int FindUnwatchedImmobileOfficerBesideKing(const TChessboard& board)
{
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackOfficerCode(board.Fields[sq]) || KingDistance(sq, board.BlackKingSquare()) != 1) continue;
        if (IsListedForUnblock(board, sq)) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (IsBlackFigureImmobile(board, f, r) || IsBlackFigurePinnedImmobile(board, f, r)) return sq;
    }
    return -1;
}

bool IsBlackKingOnEdge(const TChessboard& board)
{
    return board.BlackKingFile == 0 || board.BlackKingFile == 7 || board.BlackKingRank == 0 || board.BlackKingRank == 7;
}

} // namespace

// 1 is a line that goes on by force in one way only, 2 a position in which White can force Black in
// several ways.
i8 ClassifyForcedLinePosition(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 2) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    i8 forcing = 0;
    for (int i = 0; i < n && forcing < 2; ++i) {
        // A stop or skip leaves with what was counted; the choice only adds less.
        if (ShouldLeaveProbe(board)) return 0;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (child.MakeWhiteMove(&move) && HasSingleLegalBlackReply(child)) ++forcing;
    }
    return forcing;
}

// Under the loose edge rules (the extended edge, the surrounded king) with the black king on the edge, a
// black officer that stands beside the king and cannot move makes their results doubtful: it is watched,
// and when its trial keeps it, the king is held on the edge in the strict form, which such a wall allows.
bool AnalyseDoubtfulPosition(TChessboard& board, u8 seaSnakeAhead, TTrialSearchCache* cache)
{
    if (!board.Problem || !board.PlyStack || board.Problem->bRemoveDoubtfulPending != 0 || board.PliesLeft < 13) return false;
    constexpr u32 looseEdgeRules = SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (seaSnakeAhead != 0 || !(board.Heur & SH_DONTLETFIGUREUNBLOCK) || !(board.Heur & looseEdgeRules)) return false;
    if (!IsBlackKingOnEdge(board)) return false;
    const int officer = FindUnwatchedImmobileOfficerBesideKing(board);
    if (officer < 0) return false;
    const u8 index = AddDontLetFigureUnblockSquare(board, officer);
    if (index >= 8) return false;
    if (TrimDontLetFigureUnblockList(board, (i8)index, cache) != 0 || !IsListedForUnblock(board, officer)) return false;
    board.Heur = (board.Heur & ~(looseEdgeRules | (u32)SH_KEEPKINGONTHEEDGE)) | SH_KEEPKINGONTHEEDGE;
    TSearchStateData& state = board.PlyStack->SearchState.Data;
    state.KeepKingOnTheEdgeStrict = 1;
    state.bKeepKingAllowExceptions = 1;
    board.HeurParams = ComputeHeurParams(board);
    board.Problem->bRemoveDoubtfulPending = 1;
    return true;
}
