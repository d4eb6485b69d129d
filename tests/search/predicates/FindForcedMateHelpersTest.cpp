// FindForcedMate board helpers: the preliminary pass's edge heuristics, the knight check cycle on a
// line built board by board, and the candidate generators by threat level of the depth-limited search and
// of the defender-reply filters.
#include <algorithm>
#include <string>
#include <vector>

#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/probes/FFMCandidateGenerators.h"
#include "search/searchstate/MoveListCapacity.h"
#include "search/boardtests/SolveDriverServices.h"
#include "core/SpecialHeuristicNames.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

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

std::vector<std::string> Names(const TMove* moves, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(LongAlgebraic(moves[i]));
    return names;
}

template <int L, bool G>
std::vector<std::string> LevelList(TChessboard& b, bool flag)
{
    TMove moves[WhiteMoveListCapacity];
    return Names(moves, GenerateFFMCandidates<L, G>(b, moves, flag));
}

template <bool G>
std::vector<std::string> LevelListOfGroup(TChessboard& b, u8 level, bool flag)
{
    switch (level) {
    case 1: return LevelList<1, G>(b, flag);
    case 2: return LevelList<2, G>(b, flag);
    case 3: return LevelList<3, G>(b, flag);
    case 4: return LevelList<4, G>(b, flag);
    case 5: return LevelList<5, G>(b, flag);
    case 6: return LevelList<6, G>(b, flag);
    case 7: return LevelList<7, G>(b, flag);
    case 8: return LevelList<8, G>(b, flag);
    default: return LevelList<9, G>(b, flag);
    }
}

// The depth-limited search's candidates: the full list of the level's generator in the pass's group (VerifyHeuristics
// "Yes" or custom threat levels), the threat flag handed to levels 1 and 2; level 0 built in place at the
// search root, with two white queens the capture of a black queen after the checks; nothing above level 9.
TEST(GenerateFFMCandidatesOfNode, ByThreatLevel)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/8/8/8/8/8/8/K5Q1 w - -", 3, error)) << error;
    TChessboard* b = &p.Root();
    TMove moves[WhiteMoveListCapacity];
    auto& d = p.State();
    for (u8 level : {10, 11, 255}) {
        d.FFMThreatLevel = level;
        EXPECT_EQ(GenerateFFMCandidatesOfNode(*b, moves, 0), 0) << (int)level;
    }
    struct TGroup {
        u8 Verify, Custom;
        bool Group;
    };
    const TGroup groups[] = {{0, 0, false}, {255, 0, false}, {1, 0, true}, {0, 1, true}};
    for (const TGroup& g : groups)
        for (u8 level = 1; level <= 9; ++level)
            for (u8 flag : {0, 1}) {
                d.VerifyHeuristics = g.Verify;
                d.CustomThreatLevel = g.Custom;
                d.FFMThreatLevel = level;
                const std::vector<std::string> expected = g.Group ? LevelListOfGroup<true>(*b, level, flag != 0)
                                                                  : LevelListOfGroup<false>(*b, level, flag != 0);
                EXPECT_EQ(Names(moves, GenerateFFMCandidatesOfNode(*b, moves, flag)), expected)
                    << "level " << (int)level << " verify " << (int)g.Verify << " custom " << (int)g.Custom << " flag " << (int)flag;
            }
    d.VerifyHeuristics = 0;
    d.CustomThreatLevel = 0;

    // Level 0: White's legal checks and, with two queens, the capture of the black queen d5 after them, at the
    // root as at any other node.
    struct TLevelZero {
        const char* Fen;
        bool Root;
        size_t Extra;   // moves after the checks
        const char* Why;
    };
    const TLevelZero zero[] = {
        {"7k/8/8/8/8/8/8/K5Q1 w - -", true, 0, "one queen: the checks alone"},
        {"7k/8/8/3q4/8/8/3Q4/K2Q4 w - -", true, 1, "two queens: Qd2xd5 after the checks"},
        {"7k/8/8/3q4/8/8/3Q4/K2Q4 w - -", false, 1, "the same below the root"},
    };
    for (const TLevelZero& c : zero) {
        TSearchProblem q;
        ASSERT_TRUE(q.SetUp(c.Fen, 3, error)) << error;
        TChessboard* z = &q.Root();
        z->PlyStack->SearchState.Data.FFMThreatLevel = 0;
        if (!c.Root) z->RootPliesLeft = (u16)(z->PliesLeft + 2);
        std::vector<std::string> checks;
        for (const TMove& m : ListLegalMoves(*z)) {
            TChessboard& child = *z->PlyStack->ChildSlot(z->PliesLeft);
            if (MakeMoveAsChess(*z, child, m) && child.BlackKingChecker >= 0) checks.push_back(LongAlgebraic(m));
        }
        ASSERT_GT(checks.size(), 0u) << c.Why;
        const std::vector<std::string> listed = Names(moves, GenerateFFMCandidatesOfNode(*z, moves, 0));
        ASSERT_EQ(listed.size(), checks.size() + c.Extra) << c.Why;
        for (size_t i = 0; i < checks.size(); ++i)
            EXPECT_NE(std::find(checks.begin(), checks.end(), listed[i]), checks.end()) << c.Why << ": " << listed[i];
        if (c.Extra) EXPECT_EQ(listed.back(), "d2d5") << c.Why;
        if (!c.Root) EXPECT_EQ(listed, (LevelList<0, false>(*z, false))) << c.Why;
    }
}

// The defender-reply filters' dispatch: level 0 the legal checks, and a queen capture only when there are none;
// levels 1 and 2 of both groups the first step that finds anything, here White's legal checks; nothing above 9.
TEST(DispatchFFMCandidateGenerator, ByThreatLevel)
{
    TFenBoard b("7k/8/8/8/8/8/8/K5Q1 w - -");
    TMove moves[MaxMovesPerPosition];
    auto& d = b->PlyStack->SearchState.Data;
    d.FFMThreatLevel = 10;
    EXPECT_EQ(DispatchFFMCandidateGenerator(*b, moves, 0), 0);
    size_t checks = 0;
    for (const TMove& m : ListLegalMoves(*b)) {
        TChessboard& child = *b->PlyStack->ChildSlot(b->PliesLeft);
        checks += MakeMoveAsChess(*b, child, m) && child.BlackKingChecker >= 0;
    }
    ASSERT_GT(checks, 0u);
    ASSERT_LT(checks, ListLegalMoves(*b).size());
    // Level 0 gives White's legal checking moves, and only those: the queen's quiet moves are left out.
    d.FFMThreatLevel = 0;
    const u8 n = DispatchFFMCandidateGenerator(*b, moves, 0);
    EXPECT_EQ(n, checks);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = *b->PlyStack->ChildSlot(b->PliesLeft);
        EXPECT_TRUE(MakeMoveAsChess(*b, child, moves[i]) && child.BlackKingChecker >= 0) << i;
    }
    // With checks to give, two queens add no capture of the black queen.
    TFenBoard two("7k/8/8/3q4/8/8/3Q4/K2Q4 w - -");
    two->PlyStack->SearchState.Data.FFMThreatLevel = 0;
    const u8 m = DispatchFFMCandidateGenerator(*two, moves, 0);
    EXPECT_GT(m, 0);
    for (int i = 0; i < m; ++i) EXPECT_FALSE(moves[i].From == Sq("d2") && moves[i].To == Sq("d5")) << i;
    // Levels 1 and 2 of both groups answer with White's legal checks, the first step that finds any.
    for (u8 group : {0, 1})
        for (u8 level : {1, 2}) {
            d.VerifyHeuristics = group;
            d.FFMThreatLevel = level;
            EXPECT_EQ(DispatchFFMCandidateGenerator(*b, moves, 0), checks) << (int)level;
        }
}

} // namespace
