// FindForcedMate board helpers: the preliminary pass's edge heuristics, the knight check cycle on a
// line built board by board, and the dispatch of the candidate generators by threat level.
#include <vector>

#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/boardtests/SolveDriverServices.h"
#include "core/SpecialHeuristicNames.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(ApplyInitialPassEdgeHeuristics, OnlyInThePreliminaryPass)
{
    TFenBoard b("7k/8/8/8/8/8/8/K5Q1 w - -");
    b->Heur = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    const u32 before = b->Heur;
    EXPECT_FALSE(ApplyInitialPassEdgeHeuristics(*b));
    EXPECT_EQ(b->Heur, before);
    b->PlyStack->SearchState.Data.PreliminaryPass = 1;
    EXPECT_TRUE(ApplyInitialPassEdgeHeuristics(*b));
    EXPECT_EQ(b->Heur, (u32)(SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE));
    EXPECT_EQ(b->PlyStack->SearchState.Data.HeurBeforePreliminaryPass, before);
    b->Heur = SH_KEEPKINGONTHEEDGE;   // no SH_FINDFORCEDMATE
    EXPECT_FALSE(ApplyInitialPassEdgeHeuristics(*b));
    EXPECT_EQ(b->Heur, (u32)SH_KEEPKINGONTHEEDGE);
}

// A line of 2 * moves plies from the root: the knight g5 takes a pawn on f7 with check and then
// shuttles f7-g5 with check, the black king h8-g8; `blackCaptures` makes one Black move a capture.
std::vector<TChessboard> KnightShuttle(int moves, bool blackCaptures)
{
    std::vector<TChessboard> line(2 * moves + 1);
    TChessboard& root = line[0];
    root = BoardFromPlacement("7k/5p2/8/6N1/8/8/8/K7");
    root.RecomputeFromSquares(false);
    root.PliesLeft = root.RootPliesLeft = (u16)(2 * moves + 1);
    for (int ply = 1; ply <= 2 * moves; ++ply) {
        TChessboard& b = line[ply];
        b = line[ply - 1];
        b.Parent = &line[ply - 1];
        b.PliesLeft = (u16)(line[ply - 1].PliesLeft - 1);
        if (ply % 2 == 1) {
            const int from = b.Fields[Sq("g5")] == WKNIGHT ? Sq("g5") : Sq("f7");
            const int to = from == Sq("g5") ? Sq("f7") : Sq("g5");
            b.Fields[to] = WKNIGHT;
            b.Fields[from] = EMPTY;
            b.LastMove = TMove{(u8)from, (u8)to, 0, 0};
            b.BlackKingChecker = (i8)to;
        } else {
            const int from = b.Fields[Sq("h8")] == BKING ? Sq("h8") : Sq("g8");
            const int to = from == Sq("h8") ? Sq("g8") : Sq("h8");
            if (blackCaptures && ply == 4) b.Fields[to] = WPAWN;   // something for Black to take
            b.Parent->Fields[to] = blackCaptures && ply == 4 ? (u8)WPAWN : b.Parent->Fields[to];
            b.Fields[to] = BKING;
            b.Fields[from] = EMPTY;
            b.LastMove = TMove{(u8)from, (u8)to, 0, 0};
            b.BlackKingChecker = -1;
        }
    }
    return line;
}

TEST(IsKnightCheckCycle, RecognisesACycleOfChecks)
{
    std::vector<TChessboard> line = KnightShuttle(8, false);
    TChessboard& last = line.back();
    ASSERT_TRUE(last.IsWhiteToMove());
    EXPECT_TRUE(IsKnightCheckCycle(last, 8));
    // Fifteen plies played: too short whatever the position.
    std::vector<TChessboard> shorter = KnightShuttle(8, false);
    TChessboard& early = shorter.back();
    early.RootPliesLeft = (u16)(early.PliesLeft + 15);
    EXPECT_FALSE(IsKnightCheckCycle(early, 8));
    // A Black capture on the way breaks the cycle.
    std::vector<TChessboard> taking = KnightShuttle(8, true);
    EXPECT_FALSE(IsKnightCheckCycle(taking.back(), 8));
}

TEST(GenerateFFMCandidatesOfNode, ByThreatLevel)
{
    TFenBoard b("7k/8/8/8/8/8/8/K5Q1 w - -");
    TMove moves[MaxMovesPerPosition];
    auto& d = b->PlyStack->SearchState.Data;
    d.FFMThreatLevel = 10;
    EXPECT_EQ(GenerateFFMCandidatesOfNode(*b, moves, 0), 0);
    size_t checks = 0;
    for (const TMove& m : ListLegalMoves(*b)) {
        TChessboard& child = *b->PlyStack->ChildSlot(b->PliesLeft);
        checks += MakeMoveAsChess(*b, child, m) && child.BlackKingChecker >= 0;
    }
    ASSERT_GT(checks, 0u);
    ASSERT_LT(checks, ListLegalMoves(*b).size());
    // Level 0 gives White's legal checking moves, and only those: the queen's quiet moves are left out.
    d.FFMThreatLevel = 0;
    const u8 n = GenerateFFMCandidatesOfNode(*b, moves, 0);
    EXPECT_EQ(n, checks);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = *b->PlyStack->ChildSlot(b->PliesLeft);
        EXPECT_TRUE(MakeMoveAsChess(*b, child, moves[i]) && child.BlackKingChecker >= 0) << i;
    }
    // Levels 1 and 2 of both groups answer with White's legal checks, the first step that finds any.
    for (u8 group : {0, 1})
        for (u8 level : {1, 2}) {
            d.VerifyHeuristics = group;
            d.FFMThreatLevel = level;
            EXPECT_EQ(GenerateFFMCandidatesOfNode(*b, moves, 0), checks) << (int)level;
        }
}

} // namespace
